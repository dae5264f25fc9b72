// A level control's arrow buttons. A held arrow repeats after the rules' delay, then at their
// interval, while the pointer stays on it; releasing over it adds the last step. One arrow at a
// time is held, on any of the level controls.
import { facts } from "./calc.js";
import { enterByArrow } from "./entry.js";

let held = null; // { level, arrow, delta, onArrow, timer }

function release(step) {
  if (!held) return;
  const { level, arrow, delta, onArrow, timer } = held;
  clearTimeout(timer);
  arrow.classList.remove("pressed");
  held = null;
  if (step && onArrow) level.step(delta);
}

function repeat() {
  if (!held) return;
  if (held.onArrow) held.level.step(held.delta);
  held.timer = setTimeout(repeat, facts.repeatIntervalMs);
}

function press(level, arrow, event) {
  if (event.button !== 0) return;
  event.preventDefault();
  enterByArrow(level.input, event);
  release(false);
  arrow.setPointerCapture(event.pointerId);
  arrow.classList.add("pressed");
  held = {
    level,
    arrow,
    delta: Number(arrow.dataset.step),
    onArrow: true,
    timer: setTimeout(repeat, facts.repeatDelayMs),
  };
}

// The pointer stays captured by the pressed arrow; whether it is still over it decides the steps.
function move(arrow, event) {
  if (!held || held.arrow !== arrow) return;
  const box = arrow.getBoundingClientRect();
  held.onArrow =
    event.clientX >= box.left &&
    event.clientX < box.right &&
    event.clientY >= box.top &&
    event.clientY < box.bottom;
  arrow.classList.toggle("pressed", held.onArrow);
}

// level: a level control ({ input, step(delta) }), its arrows beside its box.
export function setUpArrows(level) {
  for (const arrow of level.input.parentElement.querySelectorAll(".arrow")) {
    arrow.addEventListener("pointerdown", (event) => press(level, arrow, event));
    arrow.addEventListener("pointermove", (event) => move(arrow, event));
    arrow.addEventListener("pointerup", () => {
      if (held?.arrow === arrow) release(true);
    });
    arrow.addEventListener("pointercancel", () => release(false));
    arrow.addEventListener("contextmenu", (event) => event.preventDefault());
  }
}

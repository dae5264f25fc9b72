// The main window's commands: Calcola (Ins, Enter in a box), Reset, the clear buttons and About
// (F1). Every number shown comes from calc.js.
import { About1Click } from "./about.js";
import { calculate, facts } from "./calc.js";
import { isDialogOpen } from "./dialogs.js";
import { $ } from "./dom.js";
import { enteredByTouch, focusControl } from "./entry.js";
import { showError } from "./errorbox.js";
import { levelOf } from "./levels.js";

// The ten input boxes in the order the calculation takes them.
const fields = () => facts.fields.map($);
// The nine result boxes stand in the answer's order: per resource, its days, hours and minutes.
const resultBoxes = () => document.querySelectorAll(".result");

// Every other calculation's sentences end with a no-break space (see speak).
let repeatMark = "";
// The sentences a calculation has yet to put in the live region.
let pendingAnnouncement = null;

// Scrolls the page the least that shows the whole block of results in the part of it the player
// sees (the visual viewport, which an on-screen keyboard or a pinch zoom makes smaller), or its
// top if the block is taller than that. The block is spread over the form's grid on a desktop,
// so its extent is its parts'.
function showResults() {
  const rects = [...document.querySelector(".results").children].map((part) =>
    part.getBoundingClientRect(),
  );
  const top = Math.min(...rects.map((rect) => rect.top));
  const bottom = Math.max(...rects.map((rect) => rect.bottom));
  const view = window.visualViewport;
  const viewTop = view ? view.offsetTop : 0;
  const viewBottom = viewTop + (view ? view.height : window.innerHeight);
  let by = 0;
  if (bottom - top > viewBottom - viewTop || top < viewTop) by = top - viewTop;
  else if (bottom > viewBottom) by = bottom - viewBottom;
  if (Math.abs(by) < 1) return;
  const still = matchMedia("(prefers-reduced-motion: reduce)").matches;
  window.scrollBy({ top: by, behavior: still ? "auto" : "smooth" });
}

// Empties the live region, and takes back sentences not yet put in it.
function silence() {
  clearTimeout(pendingAnnouncement);
  pendingAnnouncement = null;
  $("announcement").textContent = "";
}

// Puts a calculation's sentences in the live region, 100 ms after emptying it, so that the same
// sentences after a second calculation are spoken again. Orca also drops a live text equal to
// the last one it read, so every other calculation ends its sentences with a no-break space,
// which no voice speaks.
function speak(sentences) {
  silence();
  repeatMark = repeatMark ? "" : "\u00a0";
  const marked = sentences + repeatMark;
  pendingAnnouncement = setTimeout(() => {
    pendingAnnouncement = null;
    $("announcement").textContent = marked;
  }, 100);
}

// Returns whether the results were written.
function Calcola1Click() {
  // Levels as they read now: a level control that still has the focus keeps its typed value.
  const answer = calculate(Object.fromEntries(fields().map((box) => [box.id, box.value])));
  if (answer.error !== undefined) {
    showError(answer.error);
    return false;
  }
  const texts = answer.results.flat();
  resultBoxes().forEach((box, at) => {
    box.value = texts[at];
    box.scrollLeft = 0;
  });
  speak(answer.announcement);
  showResults();
  return true;
}

// Empties a box, or sets a level control to the level Reset gives it.
function clearBox(box) {
  const level = levelOf(box);
  if (level) level.set(facts.resetLevel);
  else box.value = "";
}

function Button2Click() {
  const boxes = fields();
  boxes.forEach(clearBox);
  for (const box of resultBoxes()) box.value = "";
  // What a calculation just before has yet to say is of results no longer shown.
  silence();
  focusControl(boxes[0]);
}

function clearButtonClick(button) {
  const box = $(button.dataset.clears ?? button.dataset.resets);
  clearBox(box);
  focusControl(box);
}

// Ins and F1 anywhere but behind a dialog; Enter in a box calculates, as in the window.
function commandKey(event) {
  const plain = !event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey;
  if (isDialogOpen()) {
    // The page behind a dialog takes no command.
    if (plain && (event.key === "Insert" || event.key === "F1")) event.preventDefault();
    return;
  }
  if (plain && event.key === "Insert") {
    event.preventDefault();
    Calcola1Click();
  } else if (plain && event.key === "F1") {
    event.preventDefault();
    About1Click();
  } else if (event.key === "Enter" && !event.altKey && event.target instanceof HTMLInputElement) {
    event.preventDefault();
    // The on-screen keyboard closes with the box's focus, and no longer covers the results.
    if (Calcola1Click() && enteredByTouch()) event.target.blur();
  }
}

export function setUpCommands() {
  $("XiButton1").addEventListener("click", Calcola1Click);
  $("Button2").addEventListener("click", Button2Click);
  $("About1").addEventListener("click", About1Click);
  for (const button of document.querySelectorAll(".clear"))
    button.addEventListener("click", () => clearButtonClick(button));
  document.addEventListener("keydown", commandKey);
}

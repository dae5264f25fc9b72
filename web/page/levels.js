// The three level controls: spin buttons over text boxes, whose texts, steps and accessible
// values all come from the rules (calc.js). Each keeps the last text its rules let in.
import { setUpArrows } from "./arrows.js";
import { describeLevel, isTypeable, leaveLevel, setLevel, stepLevel } from "./calc.js";
import { isDialogOpen } from "./dialogs.js";

// The locale's decimal separator, found when first needed. A page's first Intl.NumberFormat loads
// the locale's number data, which on a slow phone costs more than all the rest of the start-up
// (a quarter of a second and more with the CPU slowed four times), so it is not made before the
// form is usable: once it is, the browser's first idle moment makes it, before a key is typed.
let separator = null;
function decimalSeparator() {
  separator ??=
    new Intl.NumberFormat().formatToParts(1.5).find((part) => part.type === "decimal")?.value ??
    ".";
  return separator;
}

// What a level control accepts when typed (the rules' typing filter), with that separator.
const TYPING = new Set(["insertText", "insertCompositionText", "insertReplacementText"]);
const refused = (event) =>
  TYPING.has(event.inputType) && event.data !== null && !isTypeable(event.data, decimalSeparator());

// Chromium's and WebKit's accessibility trees hold a range's numbers as 32-bit floats, which are
// exact only up to 2^24 in size: 2147483647, the top of a level without limits, would reach a
// screen reader as 2147483648. A range they cannot hold exactly is not told at all, and a value
// they cannot hold goes as its text too.
const exact = (value) => Math.fround(value) === value;

// Each level control by its box.
const controls = new Map();

class LevelControl {
  // input: the control's box, whose id names the control to the rules.
  constructor(input) {
    this.input = input;
    // The last text shown that the rules let in, for an input method's refused text to be taken
    // back to.
    this.shown = input.value;
  }

  describe() {
    const { now, min, max, text } = describeLevel(this.input.id, this.input.value);
    this.input.setAttribute("aria-valuenow", now);
    if (exact(min) && exact(max)) {
      this.input.setAttribute("aria-valuemin", min);
      this.input.setAttribute("aria-valuemax", max);
    } else {
      this.input.removeAttribute("aria-valuemin");
      this.input.removeAttribute("aria-valuemax");
    }
    const spoken = text ?? (exact(now) ? null : String(now));
    if (spoken === null) this.input.removeAttribute("aria-valuetext");
    else this.input.setAttribute("aria-valuetext", spoken);
  }

  show(text) {
    if (this.input.value !== text) this.input.value = text;
    this.shown = text;
    this.describe();
  }

  // One step up (delta 1) or down (delta -1).
  step(delta) {
    this.show(stepLevel(this.input.id, this.input.value, delta));
    // As after taking the focus: typing replaces the stepped value.
    if (document.activeElement === this.input) this.input.select();
  }

  set(value) {
    this.show(setLevel(this.input.id, value));
  }

  listen() {
    const input = this.input;
    input.addEventListener("beforeinput", (event) => {
      if (refused(event)) event.preventDefault();
    });
    input.addEventListener("input", (event) => {
      // An input method's composed text cannot always be stopped before it lands.
      if (refused(event)) input.value = this.shown;
      else this.show(input.value);
    });
    input.addEventListener("keydown", (event) => {
      if (event.altKey || event.ctrlKey || event.metaKey) return;
      if (event.key === "ArrowUp" || event.key === "ArrowDown") {
        event.preventDefault();
        this.step(event.key === "ArrowUp" ? 1 : -1);
      }
    });
    input.addEventListener("blur", () => {
      // Focus that leaves for a dialog, or with the browser window, has not left the control.
      if (isDialogOpen() || document.activeElement === input) return;
      this.show(leaveLevel(input.id, input.value));
    });
    setUpArrows(this);
  }
}

// inputs: the level controls' boxes.
export function setUpLevels(inputs) {
  inputs.forEach((input) => {
    const control = new LevelControl(input);
    controls.set(input, control);
    control.listen();
    control.describe();
  });
  // WebKit has no requestIdleCallback; a short timer lets the usable form be painted first.
  const idle = globalThis.requestIdleCallback ?? ((call) => setTimeout(call, 50));
  idle(decimalSeparator);
}

// The level control of a box, or undefined for a box that is none.
export const levelOf = (input) => controls.get(input);

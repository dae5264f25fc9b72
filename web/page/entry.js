// How a box was entered, and what that changes. This module alone listens to the document for it
// and keeps its state; the others ask it or tell it.
// - A box entered other than by a press inside it selects its whole text, so typing replaces it;
//   focus given back after a dialog leaves the text as it was.
// - A box entered by a finger or a pen is left after the on-screen keyboard's Enter (labelled
//   Go), so that the keyboard gets out of the results' way; a key only a real keyboard has (Tab,
//   the arrows, Ins, F1) says that one is in use, and the focus rules stay as on a desktop.
// - A finger's tap on a level control's arrow enters the control without raising the on-screen
//   keyboard, until the box itself is pressed or left.

// The box the last press went to, whose caret stays where the press put it.
let pressedEdit = null;
// Whether the next focus is the focus coming back from a dialog, not a new entry.
let returning = false;
// Whether the last press was a finger's or a pen's, with no real keyboard's key since.
let touched = false;
const REAL_KEYS = new Set(["Tab", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Insert"]);
// Boxes whose on-screen keyboard an arrow's tap held back, with the keyboard each asks for.
const heldKeyboards = new Map();

function giveKeyboardBack(box) {
  if (!heldKeyboards.has(box)) return;
  box.inputMode = heldKeyboards.get(box);
  heldKeyboards.delete(box);
}

function pressed(event) {
  touched = event.pointerType === "touch" || event.pointerType === "pen";
  const target = event.target instanceof Element ? event.target : null;
  pressedEdit = target instanceof HTMLInputElement ? target : null;
  if (pressedEdit) giveKeyboardBack(pressedEdit);
  // Every push button takes the focus when pressed, before its command runs, so a level control
  // that had it is left first (some browsers leave the focus where it was).
  const button = target?.closest(".window button");
  if (button && event.button === 0) button.focus();
}

function keyPressed(event) {
  if (REAL_KEYS.has(event.key) || /^F\d+$/.test(event.key)) touched = false;
}

// The flag of the focus coming back lasts until the next control has taken the focus, not until
// a timer, which a quick next entry could beat.
function entered(event) {
  const control = event.target;
  if (control instanceof HTMLInputElement && control.matches(".edit, .result")) {
    if (pressedEdit !== control && !returning) control.select();
  }
  pressedEdit = null;
  returning = false;
}

export function setUpEntry() {
  document.addEventListener("pointerdown", pressed, true);
  document.addEventListener("keydown", keyPressed, true);
  document.addEventListener("focusin", entered);
  document.addEventListener("focusout", (event) => giveKeyboardBack(event.target));
}

// Whether the box with the focus was entered by a finger or a pen, whose on-screen keyboard's
// Enter should then let go of it.
export const enteredByTouch = () => touched;

// Enters a control as the keyboard would, its text selected.
export function focusControl(control) {
  control.focus();
  control.select?.();
}

// Enters a level control by a press on one of its arrows; a press other than a mouse's asks for
// no on-screen keyboard.
export function enterByArrow(control, event) {
  if (event.pointerType !== "mouse" && !heldKeyboards.has(control)) {
    heldKeyboards.set(control, control.inputMode);
    control.inputMode = "none";
  }
  // The press enters the control first, so a level control that had the focus is left.
  if (document.activeElement !== control) focusControl(control);
}

// The browser is about to give the focus back (a dialog closing); that is no new entry.
export function expectFocusBack() {
  returning = true;
}

// Gives the focus back to a control without selecting its text or scrolling to it.
export function giveFocusBack(control) {
  returning = true;
  control.focus({ preventScroll: true });
  returning = false;
}

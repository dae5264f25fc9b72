// How a box is entered. A box entered other than by a press inside it selects its whole text, so
// typing replaces it; focus given back after a dialog leaves the text as it was.

// The box the last press went to, whose caret stays where the press put it.
let pressedEdit = null;
// Whether the next focus is the focus coming back, not a new entry.
let returning = false;

export function setUpEntry() {
  document.addEventListener(
    "pointerdown",
    (event) => {
      pressedEdit = event.target instanceof HTMLInputElement ? event.target : null;
    },
    true,
  );
  // The flag lasts until the next control has taken the focus (its focusin comes after its
  // focus), not until a timer, which a quick next entry could beat.
  document.addEventListener("focusin", () => {
    returning = false;
  });
  for (const edit of document.querySelectorAll(".edit, .result")) {
    edit.addEventListener("focus", () => {
      if (pressedEdit !== edit && !returning) edit.select();
      pressedEdit = null;
    });
  }
  // Every push button takes the focus when pressed, before its command runs, so a level control
  // that had it is left first (some browsers leave the focus where it was).
  for (const button of document.querySelectorAll(".window button")) {
    button.addEventListener("pointerdown", (event) => {
      if (event.button === 0) button.focus();
    });
  }
}

// Enters a control as the keyboard would, its text selected.
export function focusControl(control) {
  control.focus();
  control.select?.();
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

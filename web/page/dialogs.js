// The page's modal dialogs (the error box, About): the focus goes round each one's own controls
// and comes back, with its text's selection, to the control that had it.
import { expectFocusBack, giveFocusBack } from "./entry.js";

// The control that had the focus when a dialog opened, and its text's selection.
let returnTo = null; // { control, selection: [start, end, direction] | null }

export const isDialogOpen = () => document.querySelector("dialog[open]") !== null;

export function showDialog(dialog, focus) {
  const control = document.activeElement;
  returnTo = {
    control,
    selection:
      control instanceof HTMLInputElement
        ? [control.selectionStart, control.selectionEnd, control.selectionDirection]
        : null,
  };
  dialog.showModal();
  focus.focus();
}

export function setUpDialog(dialog) {
  // Tab and Shift+Tab go round the dialog's own controls, as in the window's dialogs, instead of
  // leaving it for the browser's. WebKitGTK names Shift+Tab's key "Unidentified" (GTK's
  // ISO_Left_Tab), so the key's place tells it too.
  dialog.addEventListener("keydown", (event) => {
    const tab = event.key === "Tab" || event.code === "Tab";
    if (!tab || event.altKey || event.ctrlKey || event.metaKey) return;
    const stops = [...dialog.querySelectorAll("button, textarea")];
    const at = stops.indexOf(document.activeElement);
    event.preventDefault();
    stops[(at + (event.shiftKey ? stops.length - 1 : 1)) % stops.length].focus();
  });
  // The browser gives the focus back as the dialog closes.
  dialog.addEventListener("focusout", expectFocusBack);
  dialog.addEventListener("close", () => {
    const back = returnTo;
    returnTo = null;
    if (!back?.control?.isConnected) return;
    giveFocusBack(back.control);
    // The text's selection as it was, also after a mouse click closed the dialog, which
    // otherwise leaves the box focused but with no caret to type at.
    if (back.selection) back.control.setSelectionRange(...back.selection);
  });
}

// The error box: the message of a calculation that could not be made, with one OK button.
import { $ } from "./dom.js";
import { setUpDialog, showDialog } from "./dialogs.js";

export function setUpErrorBox() {
  setUpDialog($("errorbox"));
  $("errorbox-ok").addEventListener("click", () => $("errorbox").close());
}

export function showError(message) {
  $("errorbox-message").textContent = message;
  showDialog($("errorbox"), $("errorbox-ok"));
}

// About: the program's name, author, version and memo, closed by its OK button.
import { $ } from "./dom.js";
import { setUpDialog, showDialog } from "./dialogs.js";

// The control that had About's focus, for the next showing; OK at first.
let aboutFocus = null;

export function setUpAbout() {
  const about = $("aboutdialog");
  aboutFocus = $("OKBtn");
  setUpDialog(about);
  about.addEventListener("focusin", (event) => {
    aboutFocus = event.target;
  });
  $("OKBtn").addEventListener("click", OKBtnClick);
  about.addEventListener("keydown", (event) => {
    // About has no cancel button, so Esc closes nothing, as in the window; a phone's back
    // gesture is no key and still closes it.
    if (event.key === "Escape") {
      event.preventDefault();
      return;
    }
    // The memo keeps Enter for itself; anywhere else Enter presses OK, the default button.
    if (event.key === "Enter" && event.target !== $("Memo1") && event.target !== $("OKBtn")) {
      event.preventDefault();
      OKBtnClick();
    }
  });
}

function OKBtnClick() {
  $("aboutdialog").close();
}

export function About1Click() {
  showDialog($("aboutdialog"), aboutFocus);
}

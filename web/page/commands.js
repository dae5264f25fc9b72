// The main window's commands: Calcola (Ins, Enter in a box), Reset, the clear buttons and About
// (F1). Every number shown comes from PelmoroCalc.
import { About1Click } from "./about.js";
import { isDialogOpen } from "./dialogs.js";
import { $ } from "./dom.js";
import { focusControl } from "./entry.js";
import { showError } from "./errorbox.js";
import { levelOf } from "./levels.js";

// The ten input boxes in the order the calculation takes them.
const fields = () => PelmoroCalc.facts.fields.map($);
// The nine result boxes stand in the answer's order: per resource, its days, hours and minutes.
const resultBoxes = () => document.querySelectorAll(".result");

let repeatMark = "";

function Calcola1Click() {
  // Levels as they read now: a level control that still has the focus keeps its typed value.
  const answer = PelmoroCalc.calculate(fields().map((box) => box.value));
  if (answer.error !== undefined) {
    showError(answer.error);
    return;
  }
  const texts = answer.results.flat();
  resultBoxes().forEach((box, at) => {
    box.value = texts[at];
    box.scrollLeft = 0;
  });
  // Emptied first, so that the same sentences after a second calculation are spoken again.
  // Orca also drops a live text equal to the last one it read, so every other calculation
  // ends its sentences with a no-break space, which no voice speaks.
  const announcement = $("announcement");
  announcement.textContent = "";
  repeatMark = repeatMark ? "" : "\u00a0";
  const sentences = answer.announcement + repeatMark;
  setTimeout(() => {
    announcement.textContent = sentences;
  }, 100);
}

// Empties a box, or sets a level control to the level Reset gives it.
function clearBox(box) {
  const level = levelOf(box);
  if (level) level.set(PelmoroCalc.facts.resetLevel);
  else box.value = "";
}

function Button2Click() {
  const boxes = fields();
  boxes.forEach(clearBox);
  for (const box of resultBoxes()) box.value = "";
  $("announcement").textContent = "";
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
    Calcola1Click();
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

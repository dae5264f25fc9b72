// The page's start-up. What works without the core (entering boxes, the dialogs) is set up at
// once; the level controls and the commands once the core is ready, as they ask it everything.
import { setUpAbout } from "./about.js";
import { setUpCommands } from "./commands.js";
import { $ } from "./dom.js";
import { setUpEntry } from "./entry.js";
import { setUpErrorBox } from "./errorbox.js";
import { showLoadFailure } from "./failure.js";
import { setUpLevels } from "./levels.js";
import { watchForUpdates } from "./updates.js";

// calc.js defines PelmoroCalc; if its own start failed (no core.js, no WebAssembly), the name
// was never bound and even reading it throws.
function coreReady() {
  try {
    return PelmoroCalc.ready;
  } catch (error) {
    return Promise.reject(error);
  }
}

function start() {
  const boxes = PelmoroCalc.facts.fields.map($);
  setUpLevels(PelmoroCalc.facts.levels.map($));
  setUpCommands();
  if (!document.activeElement || document.activeElement === document.body) boxes[0].focus();
  $("XiButton1").removeAttribute("aria-disabled");
  document.documentElement.dataset.ready = "true";
}

// The script has run: the document's message that its files did not load stays hidden.
document.documentElement.dataset.started = "";
setUpEntry();
setUpErrorBox();
setUpAbout();
coreReady().then(start, showLoadFailure);
watchForUpdates();

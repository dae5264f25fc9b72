// The page's start-up. What works without the core (entering boxes, the dialogs) is set up at
// once; the level controls and the commands once the core is ready, as they ask it everything.
import { setUpAbout } from "./about.js";
import { facts, ready } from "./calc.js";
import { setUpCommands } from "./commands.js";
import { $ } from "./dom.js";
import { setUpEntry } from "./entry.js";
import { setUpErrorBox } from "./errorbox.js";
import { showLoadFailure } from "./failure.js";
import { setUpLevels } from "./levels.js";
import { watchForUpdates } from "./updates.js";

function start() {
  const boxes = facts.fields.map($);
  setUpLevels(facts.levels.map($));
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
// A release that takes over is heard of from now on; the service worker itself installs only
// once the core has started (or failed to): its install fetches every file of the site, which
// would otherwise compete with the core's own download and compilation on a slow phone's first
// visit.
const installWorker = watchForUpdates();
ready.then(start, showLoadFailure).finally(installWorker);

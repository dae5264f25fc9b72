// The service worker (sw.js): installed where the page is served. Its own scripts are checked
// past the HTTP cache, so a host's max-age delays no release. An open page asks it to look for a
// release whenever the page comes back into view and every few hours besides, so a tab left open
// for days hears of one too. A new release that takes over while the page is open does not
// change the page, whose files all come from the release that served it: the player is told
// that a reload brings the new one.
import { tell } from "./notice.js";

const CHECK_EVERY_MS = 3 * 60 * 60 * 1000;

// Listens for a release taking over from the moment the page's script runs, and gives back what
// installs the worker, which the page calls later. The browser looks for a release by itself as
// the page loads: on a slow or busy machine the new worker can take over while the core is still
// starting, and a listener added only then would never hear of it.
export function watchForUpdates() {
  if (!("serviceWorker" in navigator) || !location.protocol.startsWith("http")) return () => {};
  // A page that no worker served (the first visit) gets one, which is no new release; any
  // worker after that is.
  let served = navigator.serviceWorker.controller !== null;
  navigator.serviceWorker.addEventListener("controllerchange", () => {
    if (served) tell("update");
    served = true;
  });
  return () =>
    navigator.serviceWorker.register("sw.js", { updateViaCache: "none" }).then(
      (registration) => {
        // Offline, or the host away: the next check tries again.
        const check = () => registration.update().catch(() => {});
        document.addEventListener("visibilitychange", () => {
          if (document.visibilityState === "visible") check();
        });
        setInterval(check, CHECK_EVERY_MS);
      },
      () => {},
    );
}

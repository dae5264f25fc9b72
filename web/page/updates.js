// The service worker (sw.js): installed where the page is served. Its own scripts are checked
// past the HTTP cache, so a host's max-age delays no release. A new release that takes over while
// the page is open does not change the page, whose files all come from the release that served
// it: the player is told that a reload brings the new one.
import { tell } from "./notice.js";

export function watchForUpdates() {
  if (!("serviceWorker" in navigator) || !location.protocol.startsWith("http")) return;
  // A page that no worker served (the first visit) gets one, which is no new release.
  const updating = navigator.serviceWorker.controller !== null;
  navigator.serviceWorker.addEventListener("controllerchange", () => {
    if (updating) tell("update");
  });
  navigator.serviceWorker.register("sw.js", { updateViaCache: "none" }).catch(() => {});
}

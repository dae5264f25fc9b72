// The page's one notice of itself, a polite live region under the caption: a new release, or a
// core that could not load. Its Italian texts are in the page (the notice's data-* attributes),
// beside the rest of its Italian.
import { $ } from "./dom.js";

// name: "update", "noWebassembly" or "failed".
export function tell(name) {
  const notice = $("notice");
  notice.textContent = notice.dataset[name];
}

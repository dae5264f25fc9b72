// When the core cannot be had (WebAssembly disabled, a blocked or broken script), the form stays
// as it is, with none of its commands and Calcola disabled, and the page says why in Italian
// (data-ready "failed", the reason in the console too).
import { tell } from "./notice.js";

export function showLoadFailure(error) {
  tell(error?.reason === "webassembly" ? "noWebassembly" : "failed");
  document.documentElement.dataset.ready = "failed";
  console.error("The calculation could not be loaded:", error);
}

// When the core cannot be had (WebAssembly disabled, a blocked or broken script), the form stays
// as it is, with none of its commands, and the page says so to whoever looks (data-ready
// "failed", the reason in the console).
export function showLoadFailure(error) {
  document.documentElement.dataset.ready = "failed";
  console.error("The calculation could not be loaded:", error);
}

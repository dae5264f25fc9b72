// The main window's commands on the page: Calcola, Reset, the clear buttons, the level controls,
// the error box and About. Every number shown comes from PelmoroCalc (calc.js).
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);

  // The nine results per resource.
  const RESULTS = [
    ["mgg", "mhh", "mmm"],
    ["kgg", "khh", "kmm"],
    ["dgg", "dhh", "dmm"],
  ];
  const LEVELS = ["mpo", "kpo", "dpo"];

  const errorBox = $("errorbox");
  const aboutBox = $("aboutdialog");
  const announcement = $("announcement");

  // What a level control accepts when typed (the rules' typing filter), with the locale's decimal
  // separator.
  const decimalSeparator =
    new Intl.NumberFormat().formatToParts(1.5).find((part) => part.type === "decimal")?.value ??
    ".";
  const isTypeable = (text) => PelmoroCalc.isTypeable(text, decimalSeparator);
  const TYPING = new Set(["insertText", "insertCompositionText", "insertReplacementText"]);

  const openDialog = () => document.querySelector("dialog[open]");

  // A box entered other than by a press inside it selects its whole text, so typing replaces
  // it. Focus given back after a dialog leaves the text as it was.
  let pressedEdit = null;
  let restoringFocus = false;
  document.addEventListener(
    "pointerdown",
    (event) => {
      pressedEdit = event.target instanceof HTMLInputElement ? event.target : null;
    },
    true,
  );
  document.addEventListener("focusin", () => {
    restoringFocus = false;
  });
  for (const edit of document.querySelectorAll(".edit, .result")) {
    edit.addEventListener("focus", () => {
      if (pressedEdit !== edit && !restoringFocus) edit.select();
      pressedEdit = null;
    });
  }

  function focusControl(control) {
    control.focus();
    control.select?.();
  }

  // --- Level controls ---------------------------------------------------------------------

  // Chromium's and WebKit's accessibility trees hold a range's numbers as 32-bit floats, which
  // are exact only up to 2^24 in size: 2147483647, the top of a level without limits, would
  // reach a screen reader as 2147483648. A range they cannot hold exactly is not told at all,
  // and a value they cannot hold goes as its text too.
  const exact = (value) => Math.fround(value) === value;

  function describeLevel(kind) {
    const level = $(LEVELS[kind]);
    const { now, min, max, text } = PelmoroCalc.describeLevel(kind, level.value);
    level.setAttribute("aria-valuenow", now);
    if (exact(min) && exact(max)) {
      level.setAttribute("aria-valuemin", min);
      level.setAttribute("aria-valuemax", max);
    } else {
      level.removeAttribute("aria-valuemin");
      level.removeAttribute("aria-valuemax");
    }
    const spoken = text ?? (exact(now) ? null : String(now));
    if (spoken === null) level.removeAttribute("aria-valuetext");
    else level.setAttribute("aria-valuetext", spoken);
  }

  // The last text each level control showed that its rules let in, for an input method's refused
  // text to be taken back to.
  const shownLevels = LEVELS.map((id) => $(id).value);

  function showLevel(kind, text) {
    const level = $(LEVELS[kind]);
    if (level.value !== text) level.value = text;
    shownLevels[kind] = text;
    describeLevel(kind);
  }

  function stepLevel(kind, delta) {
    const level = $(LEVELS[kind]);
    showLevel(kind, PelmoroCalc.stepLevel(kind, level.value, delta));
    // As after taking the focus: typing replaces the stepped value.
    if (document.activeElement === level) level.select();
  }

  function setLevel(kind, value) {
    showLevel(kind, PelmoroCalc.setLevel(kind, value));
  }

  // Held arrow buttons repeat after the rules' delay, then at their interval, while the pointer
  // stays on the pressed arrow; releasing over it adds the last step.
  let held = null; // { kind, arrow, delta, onArrow, timer }

  function releaseArrow(step) {
    if (!held) return;
    const { kind, arrow, delta, onArrow, timer } = held;
    clearTimeout(timer);
    arrow.classList.remove("pressed");
    held = null;
    if (step && onArrow) stepLevel(kind, delta);
  }

  function repeatArrow() {
    if (!held) return;
    if (held.onArrow) stepLevel(held.kind, held.delta);
    held.timer = setTimeout(repeatArrow, PelmoroCalc.facts.repeatIntervalMs);
  }

  function setUpLevel(kind) {
    const level = $(LEVELS[kind]);

    level.addEventListener("beforeinput", (event) => {
      if (TYPING.has(event.inputType) && event.data !== null && !isTypeable(event.data))
        event.preventDefault();
    });
    level.addEventListener("input", (event) => {
      // An input method's composed text cannot always be stopped before it lands.
      if (TYPING.has(event.inputType) && event.data !== null && !isTypeable(event.data)) {
        level.value = shownLevels[kind];
        return;
      }
      showLevel(kind, level.value);
    });
    level.addEventListener("keydown", (event) => {
      if (event.altKey || event.ctrlKey || event.metaKey) return;
      if (event.key === "ArrowUp" || event.key === "ArrowDown") {
        event.preventDefault();
        stepLevel(kind, event.key === "ArrowUp" ? 1 : -1);
      }
    });
    const typeAgain = () => level.removeAttribute("inputmode");
    level.addEventListener("pointerdown", typeAgain);
    level.addEventListener("blur", () => {
      typeAgain();
      // Focus that leaves for a dialog, or with the browser window, has not left the control.
      if (openDialog() || document.activeElement === level) return;
      showLevel(kind, PelmoroCalc.leaveLevel(kind, level.value));
    });

    for (const arrow of level.parentElement.querySelectorAll(".arrow")) {
      arrow.addEventListener("pointerdown", (event) => {
        if (event.button !== 0) return;
        event.preventDefault();
        // A finger's press enters the control without raising the on-screen keyboard; a press
        // inside the box brings it back.
        if (event.pointerType !== "mouse") level.inputMode = "none";
        // The press enters the control first, so a level control that had the focus is left.
        if (document.activeElement !== level) focusControl(level);
        releaseArrow(false);
        arrow.setPointerCapture(event.pointerId);
        arrow.classList.add("pressed");
        held = {
          kind,
          arrow,
          delta: Number(arrow.dataset.step),
          onArrow: true,
          timer: setTimeout(repeatArrow, PelmoroCalc.facts.repeatDelayMs),
        };
      });
      arrow.addEventListener("pointermove", (event) => {
        if (!held || held.arrow !== arrow) return;
        const box = arrow.getBoundingClientRect();
        held.onArrow =
          event.clientX >= box.left &&
          event.clientX < box.right &&
          event.clientY >= box.top &&
          event.clientY < box.bottom;
        arrow.classList.toggle("pressed", held.onArrow);
      });
      arrow.addEventListener("pointerup", () => {
        if (held && held.arrow === arrow) releaseArrow(true);
      });
      arrow.addEventListener("pointercancel", () => releaseArrow(false));
      arrow.addEventListener("contextmenu", (event) => event.preventDefault());
    }
  }

  // --- Dialogs ------------------------------------------------------------------------------

  let returnFocus = null;
  let returnSelection = null;

  function showDialog(dialog, focus) {
    returnFocus = document.activeElement;
    returnSelection =
      returnFocus instanceof HTMLInputElement
        ? [returnFocus.selectionStart, returnFocus.selectionEnd, returnFocus.selectionDirection]
        : null;
    dialog.showModal();
    focus.focus();
  }

  for (const dialog of [errorBox, aboutBox]) {
    // Tab and Shift+Tab go round the dialog's own controls, as in the window's dialogs, instead
    // of leaving it for the browser's. WebKitGTK names Shift+Tab's key "Unidentified" (GTK's
    // ISO_Left_Tab), so the key's place tells it too.
    dialog.addEventListener("keydown", (event) => {
      const tab = event.key === "Tab" || event.code === "Tab";
      if (!tab || event.altKey || event.ctrlKey || event.metaKey) return;
      const stops = [...dialog.querySelectorAll("button, textarea")];
      const at = stops.indexOf(document.activeElement);
      event.preventDefault();
      stops[(at + (event.shiftKey ? stops.length - 1 : 1)) % stops.length].focus();
    });
    // The browser gives the focus back as the dialog closes; that is no new entry. The flag
    // lasts until the next control has taken the focus (its focusin comes after its focus), not
    // until a timer, which a quick next entry could beat.
    dialog.addEventListener("focusout", () => {
      restoringFocus = true;
    });
    dialog.addEventListener("close", () => {
      const target = returnFocus;
      returnFocus = null;
      if (!target || !target.isConnected) return;
      restoringFocus = true;
      target.focus({ preventScroll: true });
      restoringFocus = false;
      // The text's selection as it was, also after a mouse click closed the dialog, which
      // otherwise leaves the box focused but with no caret to type at.
      if (returnSelection) target.setSelectionRange(...returnSelection);
    });
  }

  function showError(message) {
    $("errorbox-message").textContent = message;
    showDialog(errorBox, $("errorbox-ok"));
  }
  $("errorbox-ok").addEventListener("click", () => errorBox.close());

  // About keeps the control that had its focus for the next showing.
  let aboutFocus = $("OKBtn");
  aboutBox.addEventListener("focusin", (event) => {
    aboutFocus = event.target;
  });
  function About1Click() {
    showDialog(aboutBox, aboutFocus);
  }
  $("OKBtn").addEventListener("click", () => aboutBox.close());
  aboutBox.addEventListener("keydown", (event) => {
    // About has no cancel button, so Esc closes nothing, as in the window; a phone's back
    // gesture is no key and still closes it.
    if (event.key === "Escape") {
      event.preventDefault();
      return;
    }
    // The memo keeps Enter for itself; anywhere else Enter closes, as OK does.
    if (event.key === "Enter" && event.target !== $("Memo1") && event.target !== $("OKBtn")) {
      event.preventDefault();
      aboutBox.close();
    }
  });

  // --- Commands -----------------------------------------------------------------------------

  function Calcola1Click() {
    // Levels as they read now: a level control that still has the focus keeps its typed value.
    const answer = PelmoroCalc.calculate(PelmoroCalc.facts.fields.map((id) => $(id).value));
    if (answer.error !== undefined) {
      showError(answer.error);
      return;
    }
    RESULTS.forEach((ids, kind) =>
      ids.forEach((id, index) => {
        const box = $(id);
        box.value = answer.results[kind][index];
        box.scrollLeft = 0;
      }),
    );
    // Emptied first, so that the same sentences after a second calculation are spoken again.
    announcement.textContent = "";
    setTimeout(() => {
      announcement.textContent = answer.announcement;
    }, 100);
  }

  function Button2Click() {
    for (const id of ["mp", "kp", "dp"]) $(id).value = "";
    LEVELS.forEach((id, kind) => setLevel(kind, PelmoroCalc.facts.resetLevel));
    for (const id of ["mr", "kr", "dr"]) $(id).value = "";
    for (const ids of RESULTS) for (const id of ids) $(id).value = "";
    $("maxt").value = "";
    announcement.textContent = "";
    focusControl($("mp"));
  }

  function clearButtonClick(button) {
    const target = $(button.dataset.clears ?? button.dataset.resets);
    if (button.dataset.clears) target.value = "";
    else setLevel(LEVELS.indexOf(target.id), PelmoroCalc.facts.resetLevel);
    focusControl(target);
  }

  // Every push button takes the focus when pressed, before its command runs, so a level control
  // that had it is left first (some browsers leave the focus where it was).
  for (const button of document.querySelectorAll(".window button")) {
    button.addEventListener("pointerdown", (event) => {
      if (event.button === 0) button.focus();
    });
  }

  function start() {
    LEVELS.forEach((id, kind) => {
      setUpLevel(kind);
      describeLevel(kind);
    });
    $("XiButton1").addEventListener("click", Calcola1Click);
    $("Button2").addEventListener("click", Button2Click);
    $("About1").addEventListener("click", About1Click);
    for (const button of document.querySelectorAll(".clear"))
      button.addEventListener("click", () => clearButtonClick(button));

    document.addEventListener("keydown", (event) => {
      const plain = !event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey;
      if (openDialog()) {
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
      } else if (
        event.key === "Enter" &&
        !event.altKey &&
        event.target instanceof HTMLInputElement
      ) {
        event.preventDefault();
        Calcola1Click();
      }
    });

    if (!document.activeElement || document.activeElement === document.body) $("mp").focus();
    $("XiButton1").removeAttribute("aria-disabled");
    document.documentElement.dataset.ready = "true";
  }

  // The notice's texts are in the page (data-*), beside the rest of its Italian.
  const notice = $("notice");
  const tell = (text) => {
    notice.textContent = notice.dataset[text];
  };

  // Without the core the form can do nothing: say why instead of sitting dead. Calcola keeps
  // its disabled look.
  function fail(error) {
    tell(error?.reason === "webassembly" ? "noWebassembly" : "failed");
  }

  if (typeof PelmoroCalc === "undefined") fail(null);
  else PelmoroCalc.ready.then(start, fail);

  // The worker's own scripts are checked past the HTTP cache, so a host's max-age delays no
  // release. A new release that takes over while the page is open does not change the page,
  // whose files all come from the release that served it: a reload brings the new one.
  if ("serviceWorker" in navigator && location.protocol.startsWith("http")) {
    const updating = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      if (updating) tell("update");
    });
    navigator.serviceWorker.register("sw.js", { updateViaCache: "none" }).catch(() => {});
  }
})();

// The page's style sheet against stylelint's standard rules, less three that do not fit it.
export default {
  extends: ["stylelint-config-standard"],
  rules: {
    // The ids are the window's own control names (mp, Button2, XiButton1).
    "selector-id-pattern": null,
    // The sheet is ordered by control, each control's states after it, not by specificity.
    "no-descending-specificity": null,
    // WebKit still needs its prefix for user-select.
    "property-no-vendor-prefix": [true, { ignoreProperties: ["-webkit-user-select"] }],
    // Range syntax is too new for some phones still in players' hands.
    "media-feature-range-notation": "prefix",
  },
};

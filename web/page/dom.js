// The page's controls carry the window's control names as their ids.
export const $ = (id) => document.getElementById(id);

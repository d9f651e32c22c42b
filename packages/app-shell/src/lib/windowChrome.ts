/** Top padding that keeps a full-window screen's own bar clear of the window's caption area. */
export const TITLEBAR_SAFE_TOP = 32;

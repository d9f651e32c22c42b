export const CONTEXT_MENU_MARGIN = 6;
export const CONTEXT_MENU_ESTIMATED_WIDTH = 240;
export const CONTEXT_MENU_MIN_WIDTH = 220;

/** The tallest the item region may grow; no limit before the window height is known. */
export function contextMenuScrollMaxHeight(
  windowHeight: number | null | undefined,
  margin = CONTEXT_MENU_MARGIN,
): number | undefined {
  if (!windowHeight) return undefined;
  return Math.max(1, windowHeight - 2 * margin);
}

export interface MenuPlacementInput {
  x: number;
  y: number;
  window: { width: number; height: number } | null;
  /** Measured size; the width falls back to the estimate and the height to none. */
  menu: { width: number | null; height: number | null };
}

/** The menu's top-left corner: at the click, pushed back inside the window. */
export function placeContextMenu({ x, y, window, menu }: MenuPlacementInput): { left: number; top: number } {
  const m = CONTEXT_MENU_MARGIN;
  if (!window) return { left: x, top: y };
  const width = menu.width ?? CONTEXT_MENU_ESTIMATED_WIDTH;
  const left = Math.max(m, Math.min(x, window.width - width - m));
  const top =
    menu.height === null ? Math.max(m, y) : Math.max(m, Math.min(y, window.height - menu.height - m));
  return { left, top };
}

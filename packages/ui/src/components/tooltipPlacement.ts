export const TOOLTIP_MAX_WIDTH = 260;
const GAP_BELOW_ANCHOR = 6;
const EDGE_MARGIN = 8;

export interface AnchorRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * Where a tooltip box of `width` goes: 6 px under its anchor and centred on
 * it, kept 8 px inside the window (left- or right-aligned at an edge).
 */
export function tooltipPlacement(
  anchor: AnchorRect,
  width: number,
  windowWidth: number,
): { left: number; top: number } {
  const boxWidth = Math.min(width, TOOLTIP_MAX_WIDTH);
  const centred = anchor.x + anchor.width / 2 - boxWidth / 2;
  let left = centred;
  if (centred < EDGE_MARGIN) left = EDGE_MARGIN;
  else if (centred + boxWidth > windowWidth - EDGE_MARGIN) left = windowWidth - EDGE_MARGIN - boxWidth;
  return { left, top: anchor.y + anchor.height + GAP_BELOW_ANCHOR };
}

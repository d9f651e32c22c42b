import type { ReadingPanePosition } from "../stores/inbox/settingsTypes";

export const SIDEBAR_MIN = 100;
export const SIDEBAR_MAX = 360;
export const MESSAGE_LIST_MIN = 240;
export const MESSAGE_LIST_MAX = 560;
export const READING_PANE_MIN = 180;
export const READING_PANE_MAX = 900;
export const COLLAPSED_SIDEBAR_WIDTH = 56;

export interface ReadingPaneLayout {
  direction: "row" | "column";
  divider: "vertical" | "horizontal" | null;
  /** Dragging the divider up grows the pane below it. */
  inverted: boolean;
}

const LAYOUTS: Readonly<Record<ReadingPanePosition, ReadingPaneLayout>> = {
  right: { direction: "row", divider: "vertical", inverted: false },
  bottom: { direction: "column", divider: "horizontal", inverted: true },
  none: { direction: "column", divider: null, inverted: false },
};

export const readingPaneLayout = (position: ReadingPanePosition): ReadingPaneLayout => LAYOUTS[position];

const NEXT_POSITION: Readonly<Record<ReadingPanePosition, ReadingPanePosition>> = {
  right: "bottom",
  bottom: "none",
  none: "right",
};

export const toggleReadingPanePosition = (position: ReadingPanePosition): ReadingPanePosition =>
  NEXT_POSITION[position];

/** The bottom pane's largest height in a column of `measured` pixels (0 before the first layout). */
export const bottomPaneMax = (measured: number): number =>
  measured > 0 ? Math.max(READING_PANE_MIN, measured - 160) : READING_PANE_MAX;

/** The bottom pane's height: the stored one when the user set one, else 62 % of the column. */
export function bottomPaneHeight(stored: number, measured: number): number {
  const automatic = measured > 0 ? Math.round(measured * 0.62) : READING_PANE_MAX;
  const wanted = stored >= READING_PANE_MIN ? stored : automatic;
  return Math.min(wanted, bottomPaneMax(measured));
}

/** Each well is 38 px with a 6 px gap. */
export const TOOLBAR_BUTTON_SLOT = 44;
export const TOOLBAR_GROUP_GAP = 16;
const PADDING = 16;
const AVATAR_GUTTER = 64;
/** Padding, gutter and the chevron's own slot, before any group. */
const WRAPPED_START = PADDING + AVATAR_GUTTER + TOOLBAR_BUTTON_SLOT;

export function toolbarFullWidth(groupSizes: readonly number[]): number {
  const buttons = groupSizes.reduce((sum, size) => sum + size, 0);
  return (
    buttons * TOOLBAR_BUTTON_SLOT + (groupSizes.length - 1) * TOOLBAR_GROUP_GAP + PADDING + AVATAR_GUTTER
  );
}

/**
 * How many leading groups stay in the first row of a pane `paneWidth` wide;
 * the rest go behind the "More actions" chevron. At least one group stays.
 */
export function groupsInFirstRow(groupSizes: readonly number[], paneWidth: number): number {
  if (paneWidth >= toolbarFullWidth(groupSizes)) return groupSizes.length;
  let total = WRAPPED_START;
  let kept = 0;
  for (const size of groupSizes) {
    const width = size * TOOLBAR_BUTTON_SLOT;
    if (kept > 0 && total + width > paneWidth) break;
    total += width + TOOLBAR_GROUP_GAP;
    kept++;
  }
  return kept;
}

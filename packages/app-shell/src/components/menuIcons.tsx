import type { ReactElement } from "react";

import { StrokeGlyph } from "./StrokeGlyph";

export interface MenuIconProps {
  color: string;
  size?: number;
}

type Glyph = (props: MenuIconProps) => ReactElement;

/** A stroke glyph on a 24-unit grid. */
function strokeIcon(paths: readonly string[], defaultSize = 16): Glyph {
  function Icon({ color, size = defaultSize }: MenuIconProps) {
    return <StrokeGlyph paths={paths} color={color} size={size} strokeWidth={1.8} />;
  }
  return Icon;
}

export const ReplyIcon = strokeIcon(["M9 14 4 9l5-5", "M4 9h10a6 6 0 0 1 6 6v4"]);
export const ReplyAllIcon = strokeIcon(["M7 14 2 9l5-5", "M12 14 7 9l5-5", "M7 9h8a6 6 0 0 1 6 6v4"]);
export const ForwardIcon = strokeIcon(["m15 14 5-5-5-5", "M20 9H10a6 6 0 0 0-6 6v4"]);
export const EnvelopeIcon = strokeIcon(["M3 6h18v12H3z", "m3 7 9 6 9-6"]);
export const StarIcon = strokeIcon([
  "m12 3 2.8 5.7 6.2.9-4.5 4.4 1 6.2L12 17.3 6.5 20.2l1-6.2L3 9.6l6.2-.9z",
]);
export const ArchiveIcon = strokeIcon(["M3 4h18v4H3z", "M5 8v12h14V8", "M10 12h4"]);
export const TrashIcon = strokeIcon(["M4 7h16", "M10 11v6", "M14 11v6", "M6 7l1 13h10l1-13", "M9 7V4h6v3"]);
export const PinIcon = strokeIcon(["M9 4h6l-1 6 4 3H6l4-3z", "M12 13v7"]);
export const SnoozeIcon = strokeIcon(["M12 7v5l3 2", "M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18"]);
export const FolderIcon = strokeIcon(["M3 6h6l2 2h10v11H3z"]);
export const SpamIcon = strokeIcon(["M8 3h8l5 5v8l-5 5H8l-5-5V8z", "M12 8v5", "M12 16h.01"]);
export const NewWindowIcon = strokeIcon(["M14 4h6v6", "M20 4l-9 9", "M18 14v6H4V6h6"]);
export const ChevronRightIcon = strokeIcon(["m9 6 6 6-6 6"], 12);

/** Menu entries take their icon as a function of the colour the row paints it in. */
export const menuIcon =
  (Icon: Glyph) =>
  (color: string): ReactElement => <Icon color={color} />;

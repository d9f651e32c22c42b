import { hexAlpha } from "../theme/colors";
import type { ThemeColors } from "../theme/tokens";

export interface WellLook {
  background: string;
  border: string;
  /** The active stamp's fill, drawn as a layer that fades; null without a stamp. */
  stampFill: string | null;
}

/** A well's colours for its state: plain, accented, or stamped active. */
export function wellLook(
  colors: ThemeColors,
  { hovered, accent, stamp }: { hovered: boolean; accent?: string; stamp?: string | null },
): WellLook {
  if (stamp) {
    return {
      background: hovered ? colors.hover : colors.bg,
      border: hexAlpha(stamp, 0.35),
      stampFill: hexAlpha(stamp, hovered ? 0.14 : 0.1),
    };
  }
  if (accent) {
    return {
      background: hexAlpha(accent, hovered ? 0.16 : 0.1),
      border: hexAlpha(accent, hovered ? 0.42 : 0.3),
      stampFill: null,
    };
  }
  return {
    background: hovered ? colors.hover : colors.bg,
    border: hovered ? colors.borderSoft : colors.border,
    stampFill: null,
  };
}

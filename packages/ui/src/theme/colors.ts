const SHORT_HEX = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i;
const LONG_HEX = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})(?:[0-9a-f]{2})?$/i;

/**
 * "rgba(r,g,b,alpha)" of a "#rgb", "#rrggbb" or "#rrggbbaa" colour (the
 * colour's own alpha digits are dropped); any other text is returned as it is.
 */
export function hexAlpha(color: string, alpha: number): string {
  const short = SHORT_HEX.exec(color);
  const digits = short ? short.slice(1, 4).map((digit) => digit + digit) : LONG_HEX.exec(color)?.slice(1, 4);
  if (!digits) return color;
  const [red, green, blue] = digits.map((pair) => parseInt(pair, 16));
  return `rgba(${red},${green},${blue},${alpha})`;
}

export type ShadowDepth = "low" | "medium" | "high";

const SHADOWS: Readonly<Record<ShadowDepth, { offset: number; blur: number; opacity: number }>> = {
  low: { offset: 1, blur: 4, opacity: 0.1 },
  medium: { offset: 4, blur: 12, opacity: 0.18 },
  high: { offset: 8, blur: 24, opacity: 0.28 },
};

/** A card's drop shadow as a CSS box shadow. */
export function cardShadow(depth: ShadowDepth = "medium"): { boxShadow: string } {
  const { offset, blur, opacity } = SHADOWS[depth];
  return { boxShadow: `0px ${offset}px ${blur}px rgba(0,0,0,${opacity})` };
}

/** Turns off the browser's focus outline of a text input that draws its own focus. */
export const noFocusRingStyle = { outlineStyle: "none", outlineWidth: 0 } as const;

export const noFocusRingProps = { style: noFocusRingStyle } as const;

/** HSL saturation and lightness limits (0..1) of the dark remap. */
export const DEFAULT_DARKEN_THRESHOLDS = {
  bgMaxSat: 0.18,
  bgMinLight: 0.82,
  txtMaxSat: 0.25,
  txtMaxLight: 0.35,
  darkBgLight: 0.12,
  lightTxtLight: 0.88,
  maxKeepSat: 0.1,
} as const;

interface Rgba {
  r: number;
  g: number;
  b: number;
  a: number;
}

/** The first three numbers of a CSS colour (and a fourth as alpha), or null. */
export function parseCssColorNumbers(color: string): Rgba | null {
  const numbers = color.match(/-?\d*\.?\d+/g)?.map(Number) ?? [];
  if (numbers.length < 3) return null;
  const [r = 0, g = 0, b = 0, a = 1] = numbers;
  return { r, g, b, a };
}

function toHsl({ r, g, b }: Rgba): { h: number; s: number; l: number } {
  const [rn, gn, bn] = [r / 255, g / 255, b / 255];
  const max = Math.max(rn, gn, bn);
  const min = Math.min(rn, gn, bn);
  const l = (max + min) / 2;
  if (max === min) return { h: 0, s: 0, l };
  const d = max - min;
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  let h: number;
  if (max === rn) h = (gn - bn) / d + (gn < bn ? 6 : 0);
  else if (max === gn) h = (bn - rn) / d + 2;
  else h = (rn - gn) / d + 4;
  return { h: h * 60, s, l };
}

const hslCss = (h: number, s: number, l: number) =>
  `hsl(${Math.round(h)}, ${Math.round(s * 100)}%, ${Math.round(l * 100)}%)`;

/** A near-white, unsaturated background turned dark; null leaves the colour as it is. */
export function darkenBackground(color: string, t = DEFAULT_DARKEN_THRESHOLDS): string | null {
  const rgba = parseCssColorNumbers(color);
  if (!rgba || rgba.a === 0) return null;
  const { h, s, l } = toHsl(rgba);
  if (s > t.bgMaxSat || l < t.bgMinLight) return null;
  return hslCss(h, Math.min(s, t.maxKeepSat), t.darkBgLight);
}

/** A near-black, unsaturated text colour turned light; null leaves the colour as it is. */
export function lightenText(color: string, t = DEFAULT_DARKEN_THRESHOLDS): string | null {
  const rgba = parseCssColorNumbers(color);
  if (!rgba) return null;
  const { h, s, l } = toHsl(rgba);
  if (s > t.txtMaxSat || l > t.txtMaxLight) return null;
  return hslCss(h, Math.min(s, t.maxKeepSat), t.lightTxtLight);
}

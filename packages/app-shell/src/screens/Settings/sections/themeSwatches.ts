import type { ThemeChoiceId } from "../../../lib/themeChoices";

/** A theme's swatch: its surface and its accent. */
export interface ThemeSwatch {
  surface: string;
  accent: string;
}

// These are pictures of the palettes, drawn the same in every theme.
const SWATCHES: Readonly<Record<string, ThemeSwatch>> = {
  system: { surface: "#DDE8EE", accent: "#181714" },
  parchment: { surface: "#DCEAD3", accent: "#2F7D4B" },
  porcelainAir: { surface: "#DDE8EE", accent: "#2F6F8F" },
  clayPaper: { surface: "#E7D8C9", accent: "#9A5A3D" },
  midnight: { surface: "#1E1F26", accent: "#0A84FF" },
};
const OTHER: ThemeSwatch = { surface: "#181714", accent: "#E28A63" };

export const themeSwatchColors = (id: ThemeChoiceId | string): ThemeSwatch => SWATCHES[id] ?? OTHER;

import { clayPaperTheme, darkTheme, letterpressDark, lightTheme, porcelainAirTheme } from "./palettes";
import type { Theme, ThemeMode, ThemeVariant } from "./tokens";

export interface ThemeChoice {
  mode?: ThemeMode;
  variant?: ThemeVariant;
  /** The operating system's colour scheme; only "system" mode reads it. */
  systemScheme?: "light" | "dark" | null;
}

const NAMED_PALETTES: Readonly<Record<Exclude<ThemeVariant, "default">, Theme>> = {
  letterpress: letterpressDark,
  midnight: darkTheme,
  verdant: lightTheme,
  porcelainAir: porcelainAirTheme,
  clayPaper: clayPaperTheme,
};

/**
 * A named variant is its own palette whatever the mode; "default" is the
 * dark letterpress palette when the mode (or the system, in "system" mode)
 * is dark, and porcelain air otherwise.
 */
export function resolveTheme({
  mode = "system",
  variant = "default",
  systemScheme,
}: ThemeChoice = {}): Theme {
  if (variant !== "default") return NAMED_PALETTES[variant] ?? porcelainAirTheme;
  const dark = mode === "dark" || (mode === "system" && systemScheme === "dark");
  return dark ? letterpressDark : porcelainAirTheme;
}

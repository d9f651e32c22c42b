import type { ThemeMode, ThemeVariant } from "@corvanta/ui/theme";

export type ThemeChoiceId =
  "system" | "parchment" | "porcelainAir" | "clayPaper" | "midnight" | "letterpress";

export interface ThemeChoice {
  id: ThemeChoiceId;
  label: string;
  variant: ThemeVariant;
  mode: ThemeMode;
}

export const THEME_CHOICES: readonly ThemeChoice[] = [
  { id: "system", label: "Match system", variant: "default", mode: "system" },
  { id: "parchment", label: "Verdant", variant: "verdant", mode: "light" },
  { id: "porcelainAir", label: "Porcelain Air", variant: "porcelainAir", mode: "light" },
  { id: "clayPaper", label: "Clay Paper", variant: "clayPaper", mode: "light" },
  { id: "midnight", label: "Midnight", variant: "midnight", mode: "dark" },
  { id: "letterpress", label: "Letterpress", variant: "letterpress", mode: "dark" },
];

/** The choice a stored variant and mode stand for. */
export function pickThemeChoice(variant: ThemeVariant, mode: ThemeMode): ThemeChoiceId {
  if (variant === "verdant") return "parchment";
  if (variant !== "default") return variant;
  return mode === "light" ? "porcelainAir" : mode === "dark" ? "letterpress" : "system";
}

/** The choice after `current` in picker order, wrapping round. */
export function nextThemeChoice(current: ThemeChoiceId): ThemeChoice {
  const index = THEME_CHOICES.findIndex((choice) => choice.id === current);
  return THEME_CHOICES[(index + 1) % THEME_CHOICES.length] ?? (THEME_CHOICES[0] as ThemeChoice);
}

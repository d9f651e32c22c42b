import type { ThemeMode, ThemeVariant } from "@corvanta/ui/theme";

export type ThemeChoiceId =
  "system" | "parchment" | "porcelainAir" | "clayPaper" | "midnight" | "letterpress";

export interface ThemeChoice {
  id: ThemeChoiceId;
  label: string;
  description: string;
  variant: ThemeVariant;
  mode: ThemeMode;
}

export const THEME_CHOICES: readonly ThemeChoice[] = [
  {
    id: "system",
    label: "Match system",
    description: "Follow your device’s appearance setting.",
    variant: "default",
    mode: "system",
  },
  {
    id: "parchment",
    label: "Verdant",
    description: "Green paper, mint selection, and quiet deep-green ink.",
    variant: "verdant",
    mode: "light",
  },
  {
    id: "porcelainAir",
    label: "Porcelain Air",
    description: "Bright white paper with pale blue accents.",
    variant: "porcelainAir",
    mode: "light",
  },
  {
    id: "clayPaper",
    label: "Clay Paper",
    description: "Soft clay-tinted paper with grounded warm accents.",
    variant: "clayPaper",
    mode: "light",
  },
  {
    id: "midnight",
    label: "Midnight",
    description: "Dim, focused dark theme for late-night correspondence.",
    variant: "midnight",
    mode: "dark",
  },
  {
    id: "letterpress",
    label: "Letterpress",
    description: "Warm walnut surface lit by an oil lamp, terracotta accents.",
    variant: "letterpress",
    mode: "dark",
  },
];

/** The choice a stored variant and mode stand for. */
export function pickThemeChoice(variant: ThemeVariant, mode: ThemeMode): ThemeChoiceId {
  if (variant === "verdant") return "parchment";
  if (variant !== "default") return variant;
  return mode === "light" ? "porcelainAir" : mode === "dark" ? "letterpress" : "system";
}

/** The stored pair a choice writes; an unknown id is "Match system". */
export function themeChoiceStateForId(id: string): { themeVariant: ThemeVariant; themeMode: ThemeMode } {
  const choice = THEME_CHOICES.find((entry) => entry.id === id) ?? (THEME_CHOICES[0] as ThemeChoice);
  return { themeVariant: choice.variant, themeMode: choice.mode };
}

/** The choice after `current` in picker order, wrapping round. */
export function nextThemeChoice(current: ThemeChoiceId): ThemeChoice {
  const index = THEME_CHOICES.findIndex((choice) => choice.id === current);
  return THEME_CHOICES[(index + 1) % THEME_CHOICES.length] ?? (THEME_CHOICES[0] as ThemeChoice);
}

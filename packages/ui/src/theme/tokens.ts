/** Every colour a component may paint with; a literal colour in a component is a bug. */
export interface ThemeColors {
  bg: string;
  panel: string;
  panelAlt: string;
  readBg: string;
  topbarBg: string;
  border: string;
  borderSoft: string;
  hover: string;
  selected: string;
  listSelectedBg: string;
  searchHover: string;
  text: string;
  text2: string;
  text3: string;
  text4: string;
  textMuted: string;
  textRead: string;
  accent: string;
  accentDeep: string;
  accentSoft: string;
  danger: string;
  success: string;
  warning: string;
  sendAction: string;
  onAccent: string;
  brandMark: string;
}

export interface TagColors {
  bg: string;
  fg: string;
}

export type TagName = "family" | "travel" | "work" | "urgent" | "default";

export type TagPalette = Readonly<Record<TagName, TagColors>>;

export type Appearance = "light" | "dark";

export const spacing = {
  0: 0,
  1: 1,
  2: 2,
  4: 4,
  6: 6,
  8: 8,
  10: 10,
  12: 12,
  14: 14,
  16: 16,
  18: 18,
  20: 20,
  22: 22,
  24: 24,
  28: 28,
  32: 32,
  40: 40,
  48: 48,
  56: 56,
  64: 64,
} as const;

export const radius = { sm: 5, md: 8, lg: 12, pill: 14, full: 999 } as const;

export const typography = {
  families: {
    sans: "Archivo",
    serif: "Fraunces",
    display: "BricolageGrotesque",
    italic: "InstrumentSerif",
    hand: "Caveat",
  },
  sizes: {
    label: 10,
    caption: 11,
    msgMeta: 12,
    msgSubj: 13,
    body: 13,
    msgSender: 14,
    listTitle: 16,
    title: 18,
    subject: 20,
    hero: 22,
  },
  weights: { regular: "400", medium: "500", semibold: "600", bold: "700" },
} as const;

export const motion = {
  durations: { fast: 160, standard: 220, slow: 320 },
  easings: {
    standard: "cubic-bezier(0.4, 0, 0.2, 1)",
    enter: "cubic-bezier(0.33, 1, 0.68, 1)",
    exit: "cubic-bezier(0.32, 0, 0.67, 0)",
  },
} as const;

export interface Theme {
  appearance: Appearance;
  colors: Readonly<ThemeColors>;
  spacing: typeof spacing;
  radius: typeof radius;
  typography: typeof typography;
  tagPalette: TagPalette;
  motion: typeof motion;
}

export type ThemeMode = "system" | "light" | "dark";

export type ThemeVariant = "default" | "verdant" | "porcelainAir" | "clayPaper" | "letterpress" | "midnight";

export const THEME_MODES: readonly ThemeMode[] = ["system", "light", "dark"];

export const THEME_VARIANTS: readonly ThemeVariant[] = [
  "default",
  "verdant",
  "porcelainAir",
  "clayPaper",
  "letterpress",
  "midnight",
];

/** The last-resort error screen keeps its own fixed colour, whatever the theme. */
export const errorScreen = { background: "#1a1a1a" } as const;

/** Colours for what is drawn before the theme system exists. */
export interface PreProviderWebTheme {
  bg: string;
  text: string;
  textMuted: string;
  link: string;
  danger: string;
  hover: string;
}

const DARK: PreProviderWebTheme = {
  bg: "#090806",
  text: "#F4EADC",
  textMuted: "#948A7D",
  link: "#F4EADC",
  danger: "#FF6B5C",
  hover: "#2A241D",
};
const LIGHT: PreProviderWebTheme = {
  bg: "#EEF4F7",
  text: "#18313D",
  textMuted: "#657984",
  link: "#1F536E",
  danger: "#A55448",
  hover: "#E5F0F4",
};

export function prefersDarkColorScheme(): boolean {
  try {
    return globalThis.matchMedia?.("(prefers-color-scheme: dark)").matches ?? false;
  } catch {
    return false;
  }
}

export function resolvePreProviderWebTheme(isDark: boolean = prefersDarkColorScheme()): PreProviderWebTheme {
  return isDark ? DARK : LIGHT;
}

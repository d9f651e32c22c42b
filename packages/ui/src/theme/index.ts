export * from "./tokens";
export * from "./palettes";
export { resolveTheme, type ThemeChoice } from "./resolveTheme";
export { cardShadow, hexAlpha, noFocusRingProps, noFocusRingStyle, type ShadowDepth } from "./colors";
export { ThemeProvider, useTheme, type ThemeProviderProps } from "./ThemeProvider";
export { useSystemColorScheme } from "./systemScheme";

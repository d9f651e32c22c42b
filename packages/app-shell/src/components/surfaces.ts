import { hexAlpha, type Theme } from "@corvanta/ui/theme";

const isLight = (theme: Theme) => theme.appearance === "light";

export const desktopPaneSurface = (theme: Theme): string => theme.colors.panelAlt;

export const desktopCardSurface = (theme: Theme): string =>
  isLight(theme) ? theme.colors.readBg : theme.colors.panel;

export const desktopGroupedSurface = (theme: Theme): string => theme.colors.panel;

export const desktopPaneEdge = (theme: Theme): string =>
  hexAlpha(theme.colors.text, isLight(theme) ? 0.105 : 0.035);

export const desktopCardEdge = (theme: Theme): string =>
  isLight(theme) ? hexAlpha(theme.colors.text, 0.11) : theme.colors.borderSoft;

// The surfaces of floating menus, popovers and cards drawn over the window.

export const mobileHairline = (theme: Theme, opacity?: number): string =>
  hexAlpha(theme.colors.text, opacity ?? (isLight(theme) ? 0.075 : 0.055));

export const mobileCardEdge = (theme: Theme, opacity?: number): string =>
  hexAlpha(theme.colors.text, opacity ?? (isLight(theme) ? 0.11 : 0.08));

export const mobileSubtleSurface = (theme: Theme, opacity = 0.035): string =>
  hexAlpha(theme.colors.text, opacity);

export const mobileCardSurface = (theme: Theme): string =>
  isLight(theme) ? theme.colors.readBg : theme.colors.panel;

export const mobileGroupedSurface = (theme: Theme): string =>
  isLight(theme) ? theme.colors.panelAlt : theme.colors.panel;

export const mobilePressedSurface = (theme: Theme, pressed: boolean): string =>
  pressed ? theme.colors.hover : mobileCardSurface(theme);

/** Black at `alpha`: scrims darken the window in every appearance. */
export const scrimBlack = (alpha: number): string => hexAlpha("#000000", alpha);

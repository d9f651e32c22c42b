import { createContext, useContext, useLayoutEffect, useMemo, type ReactNode } from "react";

import { porcelainAirTheme } from "./palettes";
import { resolveTheme } from "./resolveTheme";
import { useSystemColorScheme } from "./systemScheme";
import type { Theme, ThemeMode, ThemeVariant } from "./tokens";

const ThemeContext = createContext<Theme>(porcelainAirTheme);

export interface ThemeProviderProps {
  mode: ThemeMode;
  variant: ThemeVariant;
  children?: ReactNode;
}

/** Chooses the palette, hands it down and paints the page behind every screen with it. */
export function ThemeProvider({ mode, variant, children }: ThemeProviderProps) {
  const systemScheme = useSystemColorScheme();
  const theme = useMemo(() => resolveTheme({ mode, variant, systemScheme }), [mode, variant, systemScheme]);

  useLayoutEffect(() => {
    const background = theme.colors.bg;
    const targets = [document.body, document.getElementById("root")];
    for (const element of targets) if (element) element.style.backgroundColor = background;
    document.documentElement.style.colorScheme = theme.appearance;
  }, [theme]);

  return <ThemeContext.Provider value={theme}>{children}</ThemeContext.Provider>;
}

/** The current theme; porcelain air outside any provider. */
export function useTheme(): Theme {
  return useContext(ThemeContext);
}

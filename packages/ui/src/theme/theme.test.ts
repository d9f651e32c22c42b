import { describe, expect, it } from "vitest";

import { cardShadow, hexAlpha } from "./colors";
import { clayPaperTheme, darkTheme, letterpressDark, lightTheme, porcelainAirTheme } from "./palettes";
import { resolveTheme, type ThemeChoice } from "./resolveTheme";

describe("resolveTheme", () => {
  it.each<[ThemeChoice, unknown]>([
    [{}, porcelainAirTheme],
    [{ mode: "light" }, porcelainAirTheme],
    [{ mode: "dark" }, letterpressDark],
    [{ mode: "system", systemScheme: "dark" }, letterpressDark],
    [{ mode: "system", systemScheme: "light" }, porcelainAirTheme],
    [{ mode: "light", systemScheme: "dark" }, porcelainAirTheme],
    [{ mode: "dark", variant: "clayPaper" }, clayPaperTheme],
    [{ mode: "light", variant: "midnight" }, darkTheme],
    [{ mode: "dark", variant: "verdant" }, lightTheme],
    [{ mode: "system", variant: "porcelainAir", systemScheme: "dark" }, porcelainAirTheme],
    [{ mode: "light", variant: "letterpress" }, letterpressDark],
  ])("%j", (choice, expected) => {
    expect(resolveTheme(choice)).toBe(expected);
  });

  it("keeps every palette's appearance and background", () => {
    expect(
      [porcelainAirTheme, lightTheme, clayPaperTheme, darkTheme, letterpressDark].map((t) => [
        t.appearance,
        t.colors.bg,
      ]),
    ).toEqual([
      ["light", "#EEF4F7"],
      ["light", "#EEF5E9"],
      ["light", "#F4EDE4"],
      ["dark", "#16171C"],
      ["dark", "#090806"],
    ]);
  });
});

describe("hexAlpha", () => {
  it.each([
    ["#2F6F8F", 0.1, "rgba(47,111,143,0.1)"],
    ["#fff", 0.5, "rgba(255,255,255,0.5)"],
    ["#1a2b3cff", 0.3, "rgba(26,43,60,0.3)"],
    ["red", 0.4, "red"],
    ["rgba(0,0,0,1)", 0.4, "rgba(0,0,0,1)"],
    ["#12345", 0.4, "#12345"],
  ])("%s at %d", (color, alpha, expected) => {
    expect(hexAlpha(color, alpha)).toBe(expected);
  });
});

describe("cardShadow", () => {
  it.each([
    ["low", "0px 1px 4px rgba(0,0,0,0.1)"],
    ["medium", "0px 4px 12px rgba(0,0,0,0.18)"],
    ["high", "0px 8px 24px rgba(0,0,0,0.28)"],
  ] as const)("%s", (depth, shadow) => {
    expect(cardShadow(depth).boxShadow).toBe(shadow);
  });
});

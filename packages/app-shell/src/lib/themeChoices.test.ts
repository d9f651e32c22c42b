import { afterEach, describe, expect, it } from "vitest";

import type { ThemeMode, ThemeVariant } from "@corvanta/ui/theme";

import { useInboxStore } from "../stores/inboxStore";
import { pickThemeChoice, THEME_CHOICES, themeChoiceStateForId, type ThemeChoiceId } from "./themeChoices";
import { applyThemeChoiceToStore } from "./useThemeChoice";

const initial = useInboxStore.getState();
afterEach(() => useInboxStore.setState(initial, true));

describe("theme choices", () => {
  it.each<[ThemeVariant, ThemeMode, ThemeChoiceId]>([
    ["verdant", "light", "parchment"],
    ["verdant", "dark", "parchment"],
    ["porcelainAir", "system", "porcelainAir"],
    ["clayPaper", "light", "clayPaper"],
    ["letterpress", "light", "letterpress"],
    ["midnight", "dark", "midnight"],
    ["default", "light", "porcelainAir"],
    ["default", "dark", "letterpress"],
    ["default", "system", "system"],
  ])("%s in %s mode shows %s as picked", (variant, mode, id) => {
    expect(pickThemeChoice(variant, mode)).toBe(id);
  });

  it("maps every choice back onto itself, and an unknown id onto Match system", () => {
    for (const choice of THEME_CHOICES) {
      const { themeVariant, themeMode } = themeChoiceStateForId(choice.id);
      expect(pickThemeChoice(themeVariant, themeMode)).toBe(choice.id);
    }
    expect(themeChoiceStateForId("neon")).toEqual({ themeVariant: "default", themeMode: "system" });
  });

  it("writes variant and mode in one store update", () => {
    const seen: [ThemeVariant, ThemeMode][] = [];
    const stop = useInboxStore.subscribe((state) => seen.push([state.themeVariant, state.themeMode]));
    applyThemeChoiceToStore("midnight");
    stop();
    expect(seen).toEqual([["midnight", "dark"]]);
  });
});

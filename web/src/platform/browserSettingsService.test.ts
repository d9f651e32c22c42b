// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";

import { browserSettingsService, SETTINGS_STORAGE_KEY } from "./browserSettingsService";

beforeEach(() => localStorage.clear());

describe("the browser settings service", () => {
  it.each([
    ["absent", null, {}],
    ["not valid JSON", "{theme:", {}],
    ["JSON that is not an object", "[1,2]", {}],
    ["a stored object", '{"theme":"dark","density":2}', { theme: "dark", density: 2 }],
  ])("loads %s settings", async (_case, text, expected) => {
    if (text !== null) localStorage.setItem(SETTINGS_STORAGE_KEY, text);
    await expect(browserSettingsService().loadSettings()).resolves.toEqual(expected);
  });

  it("saves the whole object over damaged text", async () => {
    localStorage.setItem(SETTINGS_STORAGE_KEY, "{theme:");
    const service = browserSettingsService();
    await service.saveSettings({ theme: "light" });
    expect(localStorage.getItem(SETTINGS_STORAGE_KEY)).toBe('{"theme":"light"}');
    await expect(service.loadSettings()).resolves.toEqual({ theme: "light" });
  });
});

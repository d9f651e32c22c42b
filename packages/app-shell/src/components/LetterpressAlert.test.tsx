// @vitest-environment jsdom
import { act, useEffect } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { lightTheme } from "@corvanta/ui/theme";

import { dispatch, hasScope, resetShortcutsForTests } from "../shortcuts/dispatcher";
import { useLetterpressAlert, type AlertOptions } from "./LetterpressAlert";
import { StatusPill } from "./StatusPill";
import { statusLook, type StatusKind } from "./statusKinds";

let log: string[];

beforeEach(() => {
  log = [];
});

afterEach(() => {
  resetShortcutsForTests();
});

// Registered after the clean-up above, so the root is unmounted before it runs.
const dom = reactRootPerTest();

function Alerting({ options }: { options: AlertOptions }) {
  const { alert, host } = useLetterpressAlert();
  useEffect(() => alert(options), [alert, options]);
  return host;
}

const dialog = () => document.querySelector('[role="dialog"]');
const button = (name: string) =>
  [...document.querySelectorAll("button")].find((element) => element.textContent === name);

describe("useLetterpressAlert", () => {
  it("opens a named modal, and a button closes it and runs its action", () => {
    const options: AlertOptions = {
      title: "Remove account?",
      body: "Its mail leaves this computer.",
      buttons: [
        { label: "Keep", onPress: () => log.push("kept") },
        {
          label: "Remove",
          variant: "destructive",
          onPress: () => log.push("removed"),
        },
      ],
    };
    act(() => dom.root.render(<Alerting options={options} />));
    expect(dialog()?.getAttribute("aria-label")).toBe("Remove account?");
    expect(hasScope("modal")).toBe(true);
    act(() => button("Remove")?.click());
    expect(dialog()).toBeNull();
    expect(log).toEqual(["removed"]);
    expect(hasScope("modal")).toBe(false);
  });

  it("offers OK without buttons and closes on Escape", () => {
    act(() => dom.root.render(<Alerting options={{ title: "Saved" }} />));
    expect(button("OK")).toBeDefined();
    act(() => void dispatch({ key: "escape" }));
    expect(dialog()).toBeNull();
  });
});

describe("StatusPill", () => {
  const c = lightTheme.colors;
  it.each<[StatusKind, string, string, boolean]>([
    ["ready", "Ready", c.success, false],
    ["syncing", "Syncing", c.accent, false],
    ["reconnect", "Reconnect", c.warning, true],
    ["locked", "Locked", c.text3, true],
    ["offline", "Offline", c.text3, false],
    ["error", "Error", c.danger, true],
  ])("%s reads %s with its dot colour (tinted fill: %s)", (kind, label, dot, filled) => {
    act(() => dom.root.render(<StatusPill kind={kind} />));
    expect(dom.container.querySelector('[role="status"]')?.textContent).toBe(label);
    expect(statusLook(kind, c).dot).toBe(dot);
    expect(statusLook(kind, c).fill !== null).toBe(filled);
  });

  it("uses a given label", () => {
    act(() => dom.root.render(<StatusPill kind="error" label="Sign-in failed" />));
    expect(dom.container.querySelector('[role="status"]')?.textContent).toBe("Sign-in failed");
  });
});

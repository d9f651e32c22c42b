import { afterEach, describe, expect, it, vi } from "vitest";

import * as timePrefs from "@corvanta/core/utils/timePrefs";

import { inboxStoreInitialState, useInboxStore } from "../stores/inboxStore";
import { startTimePrefsSync } from "./timePrefsSync";

describe("startTimePrefsSync", () => {
  let stop: () => void = () => undefined;
  afterEach(() => {
    stop();
    useInboxStore.setState(inboxStoreInitialState, true);
    vi.restoreAllMocks();
  });

  it("pushes at once, then only when the clock format or week start change", () => {
    useInboxStore.setState({ timeFormat: "24h", weekStart: "monday" });
    const pushed = vi.spyOn(timePrefs, "setResolvedTimePrefs");
    stop = startTimePrefsSync();
    expect(timePrefs.getResolvedTimePrefs()).toEqual({ hour12: false, weekStart: 1 });

    useInboxStore.setState({ autoMarkReadSeconds: 5 });
    expect(pushed).toHaveBeenCalledTimes(1);

    useInboxStore.setState({ timeFormat: "12h" });
    useInboxStore.setState({ weekStart: "saturday" });
    expect(pushed).toHaveBeenCalledTimes(3);
    expect(timePrefs.getResolvedTimePrefs()).toEqual({ hour12: true, weekStart: 6 });

    stop();
    useInboxStore.setState({ timeFormat: "24h" });
    expect(pushed).toHaveBeenCalledTimes(3);
  });
});

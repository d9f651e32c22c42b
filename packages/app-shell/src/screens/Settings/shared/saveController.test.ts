import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { createSaveController, SAVED_HOLD_MS, type SaveState } from "./saveController";

let seen: SaveState[];
const record = (state: SaveState) => seen.push(state);
const statuses = () => seen.map((state) => state.status);

beforeEach(() => {
  vi.useFakeTimers();
  seen = [];
});
afterEach(() => vi.useRealTimers());

describe("createSaveController", () => {
  it("holds 'saved' for two seconds, then returns to idle", async () => {
    const controller = createSaveController(record);
    await controller.save(async () => {});
    expect(statuses()).toEqual(["saving", "saved"]);
    vi.advanceTimersByTime(SAVED_HOLD_MS - 1);
    expect(controller.getState().status).toBe("saved");
    vi.advanceTimersByTime(1);
    expect(seen.at(-1)).toEqual({ status: "idle", error: null });
  });

  it.each([
    ["a thrown error", () => Promise.reject(new Error("disk full")), "disk full"],
    ["a rejected text", () => Promise.reject("quota"), "quota"],
  ])("never shows 'saved' after %s", async (_case, fn, message) => {
    const controller = createSaveController(record);
    await controller.save(fn);
    vi.runAllTimers();
    expect(statuses()).toEqual(["saving", "idle"]);
    expect(controller.getState().error).toBe(message);
  });

  it("lets a save started during the hold own the state", async () => {
    const controller = createSaveController(record);
    await controller.save(() => {});
    vi.advanceTimersByTime(1_500);
    let finish = () => {};
    const second = controller.save(() => new Promise<void>((done) => (finish = done)));
    vi.advanceTimersByTime(1_000);
    expect(controller.getState().status).toBe("saving");
    finish();
    await second;
    vi.advanceTimersByTime(1_999);
    expect(controller.getState().status).toBe("saved");
    vi.advanceTimersByTime(1);
    expect(controller.getState().status).toBe("idle");
  });

  it("fail and reset cancel the hold and a save still running", async () => {
    const controller = createSaveController(record);
    let finish = () => {};
    const running = controller.save(() => new Promise<void>((done) => (finish = done)));
    controller.fail("Name cannot be empty.");
    finish();
    await running;
    expect(controller.getState()).toEqual({ status: "idle", error: "Name cannot be empty." });
    await controller.save(() => {});
    controller.reset();
    vi.runAllTimers();
    expect(seen.at(-1)).toEqual({ status: "idle", error: null });
    expect(statuses().slice(-2)).toEqual(["saved", "idle"]);
  });

  it("emits nothing after dispose, not even for a save that finishes later", async () => {
    const controller = createSaveController(record);
    await controller.save(() => {});
    let finish = () => {};
    const late = controller.save(() => new Promise<void>((done) => (finish = done)));
    const count = seen.length;
    controller.dispose();
    controller.dispose();
    finish();
    await late;
    vi.runAllTimers();
    expect(seen).toHaveLength(count);
  });
});

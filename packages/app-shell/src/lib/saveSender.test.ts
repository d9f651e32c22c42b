import { describe, expect, it } from "vitest";

import {
  nextStateOnHoverChange,
  nextStateOnSaveError,
  nextStateOnSaveStart,
  nextStateOnSaveSuccess,
  resolveSaveTarget,
  shouldShowChevron,
  type SaveSenderState,
  type SaveTargetAccount,
} from "./saveSender";

const account = (id: string, canStoreContacts: boolean): SaveTargetAccount => ({
  id,
  provider: canStoreContacts ? "jmap" : "imap",
  email: `${id}@example.test`,
  displayName: id.toUpperCase(),
  canStoreContacts,
});

describe("resolveSaveTarget", () => {
  it.each([
    ["the receiving account when it stores contacts", "b", [account("a", true), account("b", true)], "b"],
    [
      "the first account that can, otherwise",
      "a",
      [account("a", false), account("b", true), account("c", true)],
      "b",
    ],
    ["none when no account stores contacts", "a", [account("a", false)], null],
    ["the first that can for an unknown receiver", "zz", [account("a", true)], "a"],
  ])("chooses %s", (_case, receiving, accounts, expected) => {
    const target = resolveSaveTarget(receiving, accounts);
    expect(target?.accountId ?? null).toBe(expected);
    if (target) expect(target).toMatchObject({ capabilityWritable: true, email: `${expected}@example.test` });
  });
});

describe("save-sender states", () => {
  const hidden: SaveSenderState = { kind: "hidden" };
  const available: SaveSenderState = { kind: "available" };
  const pending: SaveSenderState = { kind: "pending" };
  const saved: SaveSenderState = { kind: "saved" };
  const failed: SaveSenderState = { kind: "error", message: "offline" };

  it.each([
    ["hover on an unknown sender", hidden, true, false, available],
    ["hover on a known sender", hidden, true, true, saved],
    ["hover while pending", pending, true, false, pending],
    ["hover after a failure", failed, true, false, failed],
    ["leaving an available control", available, false, false, hidden],
    ["leaving while pending", pending, false, false, pending],
    ["leaving a saved control", saved, false, false, saved],
  ])("%s", (_case, state, hovered, known, expected) => {
    expect(nextStateOnHoverChange(state, hovered, known)).toEqual(expected);
  });

  it("saves from available or a failure, and ends saved or with the message", () => {
    expect(nextStateOnSaveStart(available)).toEqual(pending);
    expect(nextStateOnSaveStart(failed)).toEqual(pending);
    expect(nextStateOnSaveStart(hidden)).toEqual(hidden);
    expect(nextStateOnSaveSuccess()).toEqual(saved);
    expect(nextStateOnSaveError("no network")).toEqual({ kind: "error", message: "no network" });
  });

  it.each([
    [available, 2, true],
    [available, 1, false],
    [pending, 3, false],
  ])("shows the chevron for %j with %i writable accounts: %s", (state, writable, expected) => {
    expect(shouldShowChevron(state, writable)).toBe(expected);
  });
});

import { afterEach, describe, expect, it } from "vitest";

import {
  clearFolderRows,
  getFolderRowCenter,
  hitTestFolderRowDetails,
  registerFolderRow,
  unregisterFolderRow,
} from "./folderRowRegistry";

afterEach(clearFolderRows);

describe("the folder row registry", () => {
  it("hits boxes with inclusive top-left and exclusive bottom-right edges", () => {
    registerFolderRow({
      mailboxId: "INBOX",
      accountId: "a",
      role: "inbox",
      top: 100,
      height: 30,
      left: 0,
      width: 240,
    });
    registerFolderRow({
      mailboxId: "INBOX",
      accountId: "b",
      role: "inbox",
      top: 130,
      height: 30,
      left: 0,
      width: 240,
    });
    registerFolderRow({ mailboxId: "Headless", top: 0, height: 1000 });
    expect(hitTestFolderRowDetails(0, 100)).toEqual({ mailboxId: "INBOX", role: "inbox", accountId: "a" });
    expect(hitTestFolderRowDetails(239, 130)).toEqual({ mailboxId: "INBOX", role: "inbox", accountId: "b" });
    expect(hitTestFolderRowDetails(240, 140)).toBeNull();
    expect(hitTestFolderRowDetails(10, 500)).toBeNull();
  });

  it("replaces a row of the same mailbox and account, and finds centres", () => {
    registerFolderRow({ mailboxId: "Work", accountId: "a", top: 0, height: 20, left: 10, width: 100 });
    registerFolderRow({ mailboxId: "Work", accountId: "a", top: 40, height: 20, left: 10, width: 100 });
    registerFolderRow({ mailboxId: "__root__a", accountId: "a", top: 0, height: 30 });
    expect(getFolderRowCenter("Work", "a")).toEqual({ x: 60, y: 50 });
    expect(getFolderRowCenter("__root__a", "a")).toEqual({ x: 100, y: 15 });
    unregisterFolderRow("Work", "a");
    expect(getFolderRowCenter("Work", "a")).toBeNull();
  });
});

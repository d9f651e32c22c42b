import { describe, expect, it } from "vitest";

import { MarkReadBulkMutation, MarkReadMutation, SetStarredMutation } from "./flagMutations";
import { ModifyLabelsMutation } from "./modifyLabels";
import { ArchiveMutation, MoveEmailMutation, TrashMutation } from "./moveMutations";
import { PermanentlyDeleteMutation } from "./permanentDelete";

const LONG = "INBOX-0123456789";
const base = { accountId: "a1", emailId: LONG, fromMailboxIds: ["INBOX"] };

describe("the rollback notice of each change", () => {
  it.each([
    [MarkReadMutation.describe({ ...base, isRead: true }), "Mark email INBOX-01… read"],
    [MarkReadMutation.describe({ ...base, emailId: "short", isRead: false }), "Mark email short unread"],
    [MarkReadBulkMutation.describe({ accountId: "a1", emailIds: ["x"], isRead: true }), "Mark 1 email read"],
    [
      MarkReadBulkMutation.describe({ accountId: "a1", emailIds: ["x", "y"], isRead: false }),
      "Mark 2 emails unread",
    ],
    [SetStarredMutation.describe({ ...base, isStarred: false }), "Unstar email INBOX-01…"],
    [MoveEmailMutation.describe({ ...base, toMailboxId: "Projects" }), "Move email INBOX-01… to Projects"],
    [ArchiveMutation.describe({ ...base, toArchiveMailboxId: null }), "Archive email INBOX-01…"],
    [TrashMutation.describe({ ...base, trashMailboxId: "Trash", provider: "imap" }), "Trash email INBOX-01…"],
    [PermanentlyDeleteMutation.describe(base), "Permanently delete email INBOX-01…"],
    [
      ModifyLabelsMutation.describe({
        accountId: "a1",
        emailIds: ["x"],
        addMailboxIds: ["a", "b"],
        removeMailboxIds: [],
      }),
      "Edit labels (add 2) on 1 email",
    ],
    [
      ModifyLabelsMutation.describe({
        accountId: "a1",
        emailIds: ["x", "y"],
        addMailboxIds: [],
        removeMailboxIds: ["a"],
      }),
      "Edit labels (remove 1) on 2 emails",
    ],
  ])("%s", (text, expected) => {
    expect(text).toBe(expected);
  });
});

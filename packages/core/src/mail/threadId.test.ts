import { describe, expect, it } from "vitest";

import { deriveThreadId, type ThreadInput } from "./threadId";

// Expected hashes computed independently: hashlib.sha1(text.encode()).hexdigest().
const ROOT = "derived:78a08a38552d62a303c2be687c5d003416aa1def"; // "<root@example.com>"
const PARENT = "derived:b3b3bc12fa7dbf7801e7a6f651322f9253a3274c"; // "<parent@example.com>"
const SELF = "derived:a6747040710856b97871442ec8e63744d84fe5ce"; // "<self@example.com>"
const SUBJECT_HELLO = "derived:e345663dc4c6ff85b82605a40b085cb2c7ccc745"; // "subject:hello"
const SUBJECT_EMPTY = "derived:2ecf0fe6ad67840be2f66f06838f297e1bfed67c"; // "subject:"
const NON_ASCII = "derived:c7affaff9a19ddefb6a00daf3fbb250ff1598da0"; // "<wörld@example.com>", UTF-8

const base: ThreadInput = {
  messageId: "<self@example.com>",
  inReplyTo: "<parent@example.com>",
  references: ["<root@example.com>", "<parent@example.com>"],
  subject: "Re: Hello",
  serverThreadId: null,
};

describe("deriveThreadId", () => {
  it.each<[string, Partial<ThreadInput>, string]>([
    ["the server's thread id wins unchanged", { serverThreadId: "T-1", serverConversationId: "C-1" }, "T-1"],
    ["then the server's conversation id", { serverConversationId: "AAQk=" }, "owa-conv:AAQk="],
    [
      "an empty server thread id does not count",
      { serverThreadId: "", serverConversationId: "C" },
      "owa-conv:C",
    ],
    ["else the first reference", {}, ROOT],
    ["an empty first reference is skipped", { references: ["", "<root@example.com>"] }, ROOT],
    ["a blank first reference is skipped", { references: ["  ", "<root@example.com>"] }, ROOT],
    ["without references, In-Reply-To", { references: [] }, PARENT],
    ["without either, the message's own id", { references: [], inReplyTo: null }, SELF],
    ["an empty In-Reply-To does not count", { references: [], inReplyTo: "" }, SELF],
    ["ids are hashed as UTF-8", { references: ["<wörld@example.com>"] }, NON_ASCII],
    [
      "without any id, the normalised subject",
      { references: [], inReplyTo: null, messageId: "" },
      SUBJECT_HELLO,
    ],
    [
      "an empty subject still gives an id",
      { references: [], inReplyTo: null, messageId: "", subject: "" },
      SUBJECT_EMPTY,
    ],
  ])("%s", (_case, change, expected) => {
    expect(deriveThreadId({ ...base, ...change })).toBe(expected);
  });

  it("keeps a reply whose subject changed in its thread", () => {
    expect(deriveThreadId({ ...base, subject: "Something else entirely" })).toBe(deriveThreadId(base));
  });

  it("gives the root and its replies one id whichever arrives first", () => {
    const root = {
      ...base,
      messageId: "<root@example.com>",
      inReplyTo: null,
      references: [],
      subject: "Hello",
    };
    const child = {
      ...base,
      messageId: "<parent@example.com>",
      inReplyTo: "<root@example.com>",
      references: [],
    };
    expect(new Set([deriveThreadId(root), deriveThreadId(child), deriveThreadId(base)]).size).toBe(1);
  });

  it("keeps subject keys and message ids apart", () => {
    const bySubject = { ...base, references: [], inReplyTo: null, messageId: "", subject: "Hello" };
    const byMessageId = { ...bySubject, messageId: "hello" };
    expect(deriveThreadId(bySubject)).toBe(SUBJECT_HELLO);
    expect(deriveThreadId(byMessageId)).not.toBe(SUBJECT_HELLO);
  });
});

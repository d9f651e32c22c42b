import { describe, expect, it } from "vitest";

import { AdapterError } from "../../adapters/adapterError";
import { FakeEmailAdapter } from "../../testing/fakeEmailAdapter";
import { hasRenderableBody, hydrateEmailForReplyDraft } from "./replyDraftHydration";

const adapter = () => {
  const fake = new FakeEmailAdapter();
  fake.server.put(fake.server.newEmail({ id: "m1", bodyText: "From the server", bodyHtml: "" }));
  return fake;
};
const bare = () => new FakeEmailAdapter().server.newEmail({ id: "m1", bodyText: "", bodyHtml: "  " });
const row = {
  accountId: "a",
  emailId: "m1",
  id: "p2",
  filename: "a.pdf",
  contentType: "application/pdf",
  size: 3,
  inline: false,
  contentId: null,
  blobRef: "abc",
};

describe("hydrateEmailForReplyDraft", () => {
  it("takes the stored body and attachment rows without asking the provider", async () => {
    const fake = adapter();
    const email = await hydrateEmailForReplyDraft(bare(), {
      adapter: fake,
      readBody: async () => ({ bodyText: "Stored", bodyHtml: "" }),
      readAttachments: async () => [row],
    });
    expect([email.bodyText, email.attachments.map((a) => a.blobRef)]).toEqual(["Stored", ["abc"]]);
    expect(fake.callsOf("getEmail")).toEqual([]);
  });

  it.each([
    ["nothing is stored", async () => null, "From the server"],
    ["the store cannot be read", () => Promise.reject(new Error("closed")), "From the server"],
  ])("fetches the message when %s", async (_name, readBody, text) => {
    const email = await hydrateEmailForReplyDraft(bare(), { adapter: adapter(), readBody });
    expect(email.bodyText).toBe(text);
  });

  it("never fails for want of a body", async () => {
    const failing = adapter().scriptAlways("getEmail", { error: new AdapterError("transient", "down") });
    const email = await hydrateEmailForReplyDraft(bare(), { adapter: failing });
    expect(hasRenderableBody(email)).toBe(false);
    const message = bare();
    expect(await hydrateEmailForReplyDraft(message)).toEqual(message);
  });
});

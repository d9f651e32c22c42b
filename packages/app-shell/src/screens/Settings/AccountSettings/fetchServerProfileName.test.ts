import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { FakeBackend } from "@corvanta/core/testing/fakeBackend";

import { fetchServerProfileName } from "./fetchServerProfileName";

let server: FakeBackend;
beforeAll(async () => {
  server = await new FakeBackend().start();
});
afterAll(() => server.stop());

function account(provider: string, fields: Partial<StoredAccount> = {}): StoredAccount {
  return {
    id: `${provider}-1`,
    provider: provider as StoredAccount["provider"],
    email: "ann@example.org",
    displayName: "Ann",
    identities: [],
    tokens: { accessToken: "tok", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "Bearer" },
    session: null,
    ...fields,
  };
}

const deps = () => ({ fetch: globalThis.fetch, googleOrigin: server.base });

describe("fetchServerProfileName", () => {
  it("reads Google's user info with the bearer token", async () => {
    server.route = () => ({ status: 200, body: { name: "  Ann Example " } });
    expect(await fetchServerProfileName(account("google"), deps())).toBe("Ann Example");
    const [request] = server.requestsTo("/oauth2/v2/userinfo");
    expect(request?.headers.authorization).toBe("Bearer tok");
  });

  it.each([
    [
      "only MailboxConfig.DisplayName",
      { Body: { UserConfiguration: { MailboxConfig: { DisplayName: "Ann from OWA" } } } },
      "Ann from OWA",
    ],
    [
      "a response message whose session name is blank",
      {
        Body: {
          ResponseMessages: {
            Items: [{ UserConfiguration: { SessionSettings: { UserDisplayName: " ", UserName: "ann.e" } } }],
          },
        },
      },
      "ann.e",
    ],
    ["an answer without Body", { UserConfiguration: { UserOptions: { UserDisplayName: "Ann O" } } }, "Ann O"],
    ["no name anywhere", { Body: {} }, null],
  ])("reads the Outlook on the web configuration with %s", async (_case, answer, name) => {
    server.route = () => ({ status: 200, body: answer });
    const before = server.received.length;
    expect(
      await fetchServerProfileName(account("microsoft", { owaBaseUrl: `${server.base}/` }), deps()),
    ).toBe(name);
    const request = server.received[before];
    expect(request?.method).toBe("POST");
    expect(request?.url).toBe("/owa/service.svc?action=GetOwaUserConfiguration");
    expect(request?.headers).toMatchObject({
      action: "GetOwaUserConfiguration",
      "x-anchormailbox": "ann@example.org",
    });
    expect(request?.headers["user-agent"]).toMatch(/OutlookWebApp\/16\.0 Corvanta\/1\.0$/);
    expect(JSON.parse(request?.text ?? "{}")).toMatchObject({
      Body: { __type: "GetOwaUserConfigurationRequest:#Exchange" },
    });
  });

  it.each([
    ["an HTTP failure", () => ({ status: 500, body: { error: "x" } })],
    ["a cut connection", () => ({ drop: true as const })],
    ["a body that is not JSON", () => ({ status: 200, body: "<html>" })],
  ])("answers null after %s", async (_case, route) => {
    server.route = route;
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    expect(await fetchServerProfileName(account("google"), deps())).toBeNull();
  });

  it("reads a JMAP session's primary mail account without a request, and nothing for IMAP", async () => {
    const before = server.received.length;
    const session = {
      primaryAccounts: { "urn:ietf:params:jmap:mail": "u2" },
      accounts: { u1: { name: "Other" }, u2: { name: " Ann J " } },
    };
    expect(await fetchServerProfileName(account("fastmail", { session }), deps())).toBe("Ann J");
    expect(await fetchServerProfileName(account("jmap", { session: {} }), deps())).toBeNull();
    expect(await fetchServerProfileName(account("imap"), deps())).toBeNull();
    expect(server.received.length).toBe(before);
  });
});

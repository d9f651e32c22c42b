// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import type { EmailBodyEnvironment } from "@corvanta/ui/html";

import { useInboxStore } from "../../stores/inboxStore";
import { type EmailBodySources, useEmailBodyEnvironment } from "./useEmailBodyEnvironment";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;
let seen: EmailBodyEnvironment[];

const sources: EmailBodySources = {
  senderPermissions: { get: async () => null, set: async () => undefined },
  resolutionDeps: () => ({}),
};

function Probe() {
  seen.push(useEmailBodyEnvironment(sources));
  return null;
}

beforeEach(() => {
  seen = [];
  container = document.createElement("div");
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  useInboxStore.getState().dismissLinkConfirm();
});

describe("the message body's environment", () => {
  it("follows the settings and sends link confirmations to the store", () => {
    act(() => root.render(<Probe />));
    expect(seen.at(-1)?.settings.remoteContentMode).toBe("block");
    act(() => useInboxStore.getState().setRemoteContentMode("allow-all"));
    expect(seen.at(-1)?.settings.remoteContentMode).toBe("allow-all");
    act(() => seen.at(-1)?.openLinkConfirm({ href: "https://a.example/", visibleText: "a", warning: null }));
    expect(useInboxStore.getState().pendingLinkConfirm).toEqual({
      href: "https://a.example/",
      visibleText: "a",
      warning: null,
    });
    act(() => useInboxStore.getState().setRemoteContentMode("block"));
  });
});

// @vitest-environment jsdom
import { act, useState } from "react";
import { describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { CredentialField } from "./CredentialField";
import type { CredentialFieldPurpose } from "./credentialPurpose";

const dom = reactRootPerTest();

function Field({ purpose, alwaysVisible }: { purpose: CredentialFieldPurpose; alwaysVisible?: boolean }) {
  const [value, setValue] = useState("s3cret");
  return (
    <CredentialField
      label="Password"
      value={value}
      onChangeText={setValue}
      purpose={purpose}
      alwaysVisible={alwaysVisible}
    />
  );
}

const input = () => dom.container.querySelector('input[aria-label="Password"]') as HTMLInputElement;
const toggle = (name: string) =>
  dom.container.querySelector(`button[aria-label="${name}"]`) as HTMLButtonElement | null;

describe("CredentialField", () => {
  it.each<[CredentialFieldPurpose, string, string, boolean]>([
    ["email", "email", "email", false],
    ["username", "text", "username", false],
    ["password", "password", "current-password", true],
    ["newPassword", "password", "new-password", true],
    ["appPassword", "text", "off", false],
    ["oneTimeCode", "text", "one-time-code", false],
    ["url", "url", "url", false],
  ])("%s: type %s, autocomplete %s, masked with a toggle: %s", (purpose, type, autoComplete, masked) => {
    act(() => dom.root.render(<Field purpose={purpose} />));
    expect(input().type).toBe(type);
    expect(input().autocomplete).toBe(autoComplete);
    expect(input().getAttribute("autocapitalize")).toBe("none");
    expect(toggle("Show password") !== null).toBe(masked);
  });

  it("reveals and hides a secret from its toggle", () => {
    act(() => dom.root.render(<Field purpose="password" />));
    act(() => toggle("Show password")?.click());
    expect(input().type).toBe("text");
    act(() => toggle("Hide password")?.click());
    expect(input().type).toBe("password");
  });

  it("shows an always-visible secret in clear without a toggle", () => {
    act(() => dom.root.render(<Field purpose="password" alwaysVisible />));
    expect(input().type).toBe("text");
    expect(toggle("Show password")).toBeNull();
  });

  it("submits on Enter and ends editing on blur", () => {
    const onSubmitEditing = vi.fn();
    const onEndEditing = vi.fn();
    act(() =>
      dom.root.render(
        <CredentialField
          label="Password"
          value=""
          onChangeText={() => undefined}
          onSubmitEditing={onSubmitEditing}
          onEndEditing={onEndEditing}
        />,
      ),
    );
    act(() => {
      input().focus();
      input().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
      input().blur();
    });
    expect(onSubmitEditing).toHaveBeenCalledOnce();
    expect(onEndEditing).toHaveBeenCalledOnce();
  });
});

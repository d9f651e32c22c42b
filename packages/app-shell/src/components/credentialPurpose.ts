import type { InputHTMLAttributes } from "react";

export type CredentialFieldPurpose =
  | "email"
  | "username"
  | "password"
  | "newPassword"
  | "appPassword"
  | "oneTimeCode"
  | "url"
  | "numeric"
  | "text";

export interface CredentialInputBehavior {
  type: "email" | "text" | "password" | "url";
  inputMode?: InputHTMLAttributes<HTMLInputElement>["inputMode"];
  autoComplete: string;
  secret: boolean;
  monospace: boolean;
}

const BEHAVIORS: Readonly<Record<CredentialFieldPurpose, CredentialInputBehavior>> = {
  email: { type: "email", inputMode: "email", autoComplete: "email", secret: false, monospace: false },
  username: { type: "text", autoComplete: "username", secret: false, monospace: false },
  password: { type: "password", autoComplete: "current-password", secret: true, monospace: false },
  newPassword: { type: "password", autoComplete: "new-password", secret: true, monospace: false },
  // App passwords are pasted from a provider's page: shown in clear so a typo can be seen.
  appPassword: { type: "text", autoComplete: "off", secret: false, monospace: true },
  oneTimeCode: {
    type: "text",
    inputMode: "numeric",
    autoComplete: "one-time-code",
    secret: false,
    monospace: false,
  },
  url: { type: "url", inputMode: "url", autoComplete: "url", secret: false, monospace: false },
  numeric: { type: "text", inputMode: "numeric", autoComplete: "off", secret: false, monospace: false },
  text: { type: "text", autoComplete: "off", secret: false, monospace: false },
};

export function credentialInputBehavior(purpose: CredentialFieldPurpose): CredentialInputBehavior {
  return BEHAVIORS[purpose];
}

import { TimeoutError } from "@corvanta/core/utils/withTimeout";

import { imapPresetForEmail, type ImapProviderPreset } from "../shared/imapProviderPresets";

export type SmtpSecurityChoice = "implicit" | "starttls";

export interface ImapFormInitialValues {
  email?: string;
  username?: string;
  imapHost?: string;
  imapPort?: number;
  smtpHost?: string;
  smtpPort?: number;
  smtpSecurity?: SmtpSecurityChoice;
  useTls?: boolean;
}

/** What the user typed, as text: ports stay text until the form is submitted. */
export interface ImapFormValues {
  email: string;
  username: string;
  password: string;
  imapHost: string;
  imapPort: string;
  useTls: boolean;
  smtpHost: string;
  smtpPort: string;
  smtpSecurity: SmtpSecurityChoice;
}

export function initialFormValues(initial: ImapFormInitialValues = {}): ImapFormValues {
  return {
    email: initial.email ?? "",
    username: initial.username ?? "",
    // Never pre-filled, a reconnect included.
    password: "",
    imapHost: initial.imapHost ?? "",
    imapPort: initial.imapPort !== undefined ? String(initial.imapPort) : "993",
    useTls: initial.useTls ?? true,
    smtpHost: initial.smtpHost ?? "",
    smtpPort: initial.smtpPort !== undefined ? String(initial.smtpPort) : "465",
    smtpSecurity: initial.smtpSecurity ?? "implicit",
  };
}

/** Leaving the e-mail field: a matched preset fills what the user has not chosen yet. */
export function afterEmailBlur(values: ImapFormValues): {
  values: ImapFormValues;
  preset: ImapProviderPreset | null;
} {
  const preset = imapPresetForEmail(values.email);
  if (!preset) return { values, preset };
  return {
    preset,
    values: {
      ...values,
      imapHost: values.imapHost === "" ? preset.imapHost : values.imapHost,
      smtpHost: values.smtpHost === "" ? preset.smtpHost : values.smtpHost,
      imapPort:
        values.imapPort === "" || values.imapPort === "993" ? String(preset.imapPort) : values.imapPort,
      smtpPort:
        values.smtpPort === "" || values.smtpPort === "465" ? String(preset.smtpPort) : values.smtpPort,
      smtpSecurity: preset.smtpSecurity,
    },
  };
}

/** Leaving the IMAP host field: an empty SMTP host is guessed from it. */
export function afterImapHostBlur(values: ImapFormValues): ImapFormValues {
  if (values.smtpHost !== "") return values;
  const imapHost = values.imapHost.trim();
  const guess = imapHost.replace(/^imap\./i, "smtp.");
  return guess === imapHost ? values : { ...values, smtpHost: guess };
}

/** The TLS switch moves the IMAP port between the two standard ones. */
export function withTls(values: ImapFormValues, useTls: boolean): ImapFormValues {
  const swapped = useTls
    ? values.imapPort === "143"
      ? "993"
      : null
    : values.imapPort === "993"
      ? "143"
      : null;
  return { ...values, useTls, imapPort: swapped ?? values.imapPort };
}

/** The STARTTLS switch moves the SMTP port between submission with upgrade and implicit TLS. */
export function withStartTls(values: ImapFormValues, startTls: boolean): ImapFormValues {
  const swapped = startTls
    ? values.smtpPort === "465"
      ? "587"
      : null
    : values.smtpPort === "587"
      ? "465"
      : null;
  return {
    ...values,
    smtpSecurity: startTls ? "starttls" : "implicit",
    smtpPort: swapped ?? values.smtpPort,
  };
}

/** The settings a connection attempt uses, proved well-formed. */
export interface ImapConnectSettings {
  email: string;
  login: string;
  password: string;
  imapHost: string;
  imapPort: number;
  useTls: boolean;
  smtpHost: string;
  smtpPort: number;
  smtpSecurity: SmtpSecurityChoice;
}

export type ValidationResult = { ok: true; settings: ImapConnectSettings } | { ok: false; error: string };

function parsePort(text: string, fallback: string): number | null {
  const port = Number.parseInt(text === "" ? fallback : text, 10);
  return Number.isInteger(port) && port >= 1 && port <= 65_535 ? port : null;
}

/** Checks the form without touching the network. */
export function validateImapForm(values: ImapFormValues): ValidationResult {
  const imapHost = values.imapHost.trim();
  const smtpHost = values.smtpHost.trim();
  const email = values.email.trim();
  if (!imapHost || !smtpHost || !email || !values.password)
    return { ok: false, error: "All fields are required" };
  const imapPort = parsePort(values.imapPort.trim(), "993");
  if (imapPort === null) return { ok: false, error: "IMAP port must be a number between 1 and 65535" };
  const smtpPort = parsePort(values.smtpPort.trim(), "465");
  if (smtpPort === null) return { ok: false, error: "SMTP port must be a number between 1 and 65535" };
  return {
    ok: true,
    settings: {
      email,
      login: values.username.trim() || email,
      password: values.password,
      imapHost,
      imapPort,
      useTls: values.useTls,
      smtpHost,
      smtpPort,
      smtpSecurity: values.smtpSecurity,
    },
  };
}

export const PORT_143_WITH_TLS_MESSAGE =
  "Port 143 doesn’t use the TLS setting that’s switched on — the connection stalls before sign-in. " +
  "Use port 993 with TLS on (recommended), or turn TLS off to use port 143.";

const unreachableMessage = (host: string, port: number): string =>
  `Couldn't reach the mail server (${host}:${port}). The connection timed out before sign-in completed. ` +
  "Check that the IMAP server and port are correct and that the TLS/SSL setting matches the server " +
  "(most use port 993 with TLS on). If those look right, try a different network or turn off any VPN, then try again.";

// A plain-text greeting read as a TLS record ends the handshake at once, so
// a wrong TLS switch shows up either as a stall or as one of these refusals.
const TLS_HANDSHAKE_REFUSAL =
  /TLS handshake to .* timed out|wrong version number|packet length too long|unknown protocol|record layer failure/i;

export const isTimeout = (error: unknown): boolean => error instanceof TimeoutError;

/** The banner text for a failed connection attempt. */
export function connectFailureMessage(
  error: unknown,
  settings: Pick<ImapConnectSettings, "imapHost" | "imapPort" | "useTls">,
): string {
  const message = error instanceof Error ? error.message : String(error);
  const tlsOn143 = settings.useTls && settings.imapPort === 143;
  if (tlsOn143 && (isTimeout(error) || TLS_HANDSHAKE_REFUSAL.test(message))) return PORT_143_WITH_TLS_MESSAGE;
  if (isTimeout(error)) return unreachableMessage(settings.imapHost, settings.imapPort);
  return message;
}

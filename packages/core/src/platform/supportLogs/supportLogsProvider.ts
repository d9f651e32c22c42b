import { noteRegistration } from "../serviceRegistry";

import type { SupportLogsArchive } from "./supportLogArchive";

/** A file handed in by the caller, folded into the archive by providers that take them. */
export interface ExtraSupportFile {
  name: string;
  dataBase64: string;
}

export interface SupportCrashContext {
  detectedAt: string | null;
  hasNativeCrashLog: boolean;
}

/** The platform's way to gather its diagnostics. */
export interface SupportLogsProvider {
  createArchive(now?: Date, extraFiles?: readonly ExtraSupportFile[]): Promise<SupportLogsArchive>;
  getCrashContext?(): Promise<SupportCrashContext | null>;
  pickExternalCrashReport?(): Promise<ExtraSupportFile[] | null>;
}

const NOT_REGISTERED =
  "[app-shell] Support logs provider not registered — call registerSupportLogsProvider() in platform bootstrap";

let provider: SupportLogsProvider | null = null;

export function registerSupportLogsProvider(next: SupportLogsProvider): void {
  provider = next;
  noteRegistration("registerSupportLogsProvider");
}

export function hasSupportLogsProvider(): boolean {
  return provider !== null;
}

export async function createSupportLogsArchive(
  now?: Date,
  extraFiles?: readonly ExtraSupportFile[],
): Promise<SupportLogsArchive> {
  if (!provider) throw new Error(NOT_REGISTERED);
  return provider.createArchive(now, extraFiles);
}

/** Null when the platform knows of no crash, or cannot tell. */
export async function getSupportCrashContext(): Promise<SupportCrashContext | null> {
  try {
    return (await provider?.getCrashContext?.()) ?? null;
  } catch {
    return null;
  }
}

export function canPickExternalCrashReport(): boolean {
  return typeof provider?.pickExternalCrashReport === "function";
}

export async function pickExternalCrashReport(): Promise<ExtraSupportFile[] | null> {
  try {
    return (await provider?.pickExternalCrashReport?.()) ?? null;
  } catch {
    return null;
  }
}

import type { Page } from "puppeteer-core";

import { SIGNUP_CODE } from "../../packages/core/src/testing/fakeAuthBackend";
import { clickButton, replaceText } from "./pageActions";

const DIALOG = '[role="dialog"]';
const field = (label: string) => `${DIALOG} input[aria-label="${label}"]`;

/** Creates a Corvanta account from onboarding's "Sign in", with the fake backend's sign-up code. */
export async function signUpInDialog(page: Page, email: string, password: string): Promise<void> {
  await clickButton(page, "Sign in");
  await page.waitForSelector(DIALOG);
  await clickButton(page, "Create an account", DIALOG);
  await replaceText(page, field("Email"), email);
  await replaceText(page, field("Password"), password);
  await clickButton(page, "Continue", DIALOG);
  await page.waitForSelector(field("Code"));
  await replaceText(page, field("Code"), SIGNUP_CODE);
  await clickButton(page, "Create account", DIALOG);
}

/** Signs in with the dialog already open. */
export async function signInInDialog(page: Page, email: string, password: string): Promise<void> {
  await page.waitForSelector(field("Email"));
  await replaceText(page, field("Email"), email);
  await replaceText(page, field("Password"), password);
  await clickButton(page, "Sign in", DIALOG);
}

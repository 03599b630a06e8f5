// The page's site and a Chromium, started once for the calling suite and ended after it.
import { after, before } from 'node:test';
import { launchBrowser } from './chromium.mjs';
import { startSite } from './site.mjs';

// `siteOptions` go to startSite; `browser` and `site` are set once the suite's first test runs.
export function useSiteAndBrowser(siteOptions) {
  const suite = { browser: undefined, site: undefined };
  before(async () => {
    suite.site = await startSite(siteOptions);
    suite.browser = await launchBrowser();
  });
  after(async () => {
    await suite.browser?.close();
    await suite.site?.close();
  });
  return suite;
}
